#pragma once
// A repeating action every N seconds of game time; the first run comes N
// seconds after the start. Lives on a scene object of its own, so it outlives
// the object that started it for as long as the scene exists.

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class Context;
}

namespace Norrin::Timers {

class Interval : public bs::Component {
public:
    float time = 1.0f;                // period between two ticks
    std::function<void()> tickAction;  // what each tick runs
    bool timeRun = false;             // while true ticks run; false stops at the next tick

    // A new interval on its own scene object, already running.
    static bs::Ref<Interval> Start(bs::Context& ctx, std::function<void()> tickAction, float seconds);
    // Stops it for good and removes its holder object.
    static void Stop(Interval* interval);
    static void Stop(const bs::Ref<Interval>& interval) { Stop(interval.Get()); }

    void StopTick() { timeRun = false; }
    // Runs again; the next tick comes one period from now. Calling it while the
    // interval still waits starts a second tick routine, so start once, stop once.
    void StartTick();

private:
    bs::Routine TickRoutine();
};

}  // namespace Norrin::Timers
