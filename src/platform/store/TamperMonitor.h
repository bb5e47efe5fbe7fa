#pragma once
// Where the tamper-resistant values of one client report a failed check. Owned by the client context
// and outlives every value that points at it; the game decides what a detection means.

#include <functional>

namespace bs::store {

class TamperMonitor {
public:
    using Handler = std::function<void()>;

    explicit TamperMonitor(Handler handler = {}) : handler_(std::move(handler)) {}
    TamperMonitor(const TamperMonitor&) = delete;
    TamperMonitor& operator=(const TamperMonitor&) = delete;

    void SetHandler(Handler handler) { handler_ = std::move(handler); }
    // Counts the detection and calls the handler, if any.
    void Report();
    int Detections() const { return detections_; }

private:
    Handler handler_;
    int detections_ = 0;
};

}  // namespace bs::store
