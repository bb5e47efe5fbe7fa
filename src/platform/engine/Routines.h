#pragma once
// The scheduler of timed routines of one client context.

#include <memory>
#include <queue>
#include <vector>

#include "platform/engine/Routine.h"

namespace bs {

class Context;

class Routines {
public:
    explicit Routines(Context& ctx) : ctx_(ctx) {}
    ~Routines();
    Routines(const Routines&) = delete;
    Routines& operator=(const Routines&) = delete;

    RoutineId Start(Component& owner, Routine routine);
    void Stop(RoutineId id);
    void StopAllOf(Component& owner);
    // Resumes every routine whose wait is over, in the order their waits expire.
    void Run();
    size_t Count() const;

private:
    struct Entry {
        unsigned long long id = 0;
        Component* owner = nullptr;
        Routine::Handle handle = nullptr;
        double wakeAt = 0;
        unsigned long long order = 0;
        bool running = false;
        bool cancelled = false;
        bool queued = false;
    };
    void Step(Entry& e);
    void Schedule(Entry& e);
    void Finish(Entry& e);
    Entry* FindEntry(unsigned long long id);

    Context& ctx_;
    unsigned long long nextId_ = 1;
    unsigned long long nextOrder_ = 1;
    std::vector<std::unique_ptr<Entry>> entries_;
    // (wakeAt, order, id) of routines waiting on the clock.
    using Timed = std::tuple<double, unsigned long long, unsigned long long>;
    std::priority_queue<Timed, std::vector<Timed>, std::greater<>> timed_;
    std::vector<unsigned long long> perFrame_;  // waiting for a frame or a condition
};

}  // namespace bs
