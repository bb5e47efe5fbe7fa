#pragma once
// A list of listeners run on an event (a button click, a value change).
// Listeners come from code (AddListener) or from scene data (a method of a
// component, bound by name, see ComponentRegistry).

#include <functional>
#include <vector>

namespace bs {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }
    // Runs every listener in the order added. A listener added while running waits for the next Invoke.
    void Invoke(Args... args) const {
        auto copy = listeners_;
        for (auto& l : copy)
            if (l) l(args...);
    }

private:
    std::vector<Listener> listeners_;
};

}  // namespace bs
