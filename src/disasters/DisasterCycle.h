#pragma once
// The common cycle that every drawable disaster runs on the master client:
// a build clock whose ticks show every client the time left to build, then a
// disaster clock (with an optional spawner) whose ticks show the time left,
// then the stop, which calls End() exactly once. A disaster keeps one of these
// as a member and supplies its own lengths, hazards and clear-up.

#include <functional>

#include "core/Clock.h"
#include "core/Interval.h"
#include "platform/engine/Handle.h"

class DisasterBehaviour;
namespace bs {
class Context;
}

struct ClockLength {
    int minutes = 0;
    int seconds = 0;
};

class DisasterCycle {
public:
    explicit DisasterCycle(DisasterBehaviour& owner);

    // Build phase: building on, a clock of the Classic or the Ultra length whose
    // end runs onBuildEnd. False (and nothing started) on a client that is not
    // the master client.
    bool StartBuildPhase(ClockLength classic, ClockLength ultra, std::function<void()> onBuildEnd);
    // Disaster phase: building off (kept on in the Protector mode), a clock whose end runs onDisasterEnd.
    void StartDisasterPhase(ClockLength length, std::function<void()> onDisasterEnd);
    // A spawner that ticks every period seconds until the cycle stops.
    void StartSpawner(float period, std::function<void()> tick);
    // Stops the clocks and the spawner; nothing more.
    void StopTimers();
    // Stops every timer and hands control back with End(), once per started cycle.
    void Finish();
    bool Running() const { return running_; }
    // Cuts short every cycle of this client that is under way: a hazard phase
    // ends now through its own stop (hazards cleared, End() called); a build
    // phase, which has no hazard yet, just stops.
    static void StopRunning(bs::Context& ctx);

    bs::Ref<Norrin::Timers::Clock> buildClock;
    bs::Ref<Norrin::Timers::Clock> disasterClock;
    bs::Ref<Norrin::Timers::Interval> spawner;

private:
    void CutShort();
    bs::Ref<Norrin::Timers::Clock> StartClock(ClockLength length, std::function<void()> onEnd);

    bs::Ref<DisasterBehaviour> owner_;
    bool running_ = false;
};
