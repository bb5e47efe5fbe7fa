#pragma once
// A minutes-and-seconds countdown that ticks once a second and ends one second
// after showing 0:01. A clock started with M minutes and S seconds shows
// M * 60 + S values; 0:00 is never shown, the end callback receives (0, 0).

#include <functional>

#include "core/Interval.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace Norrin::Timers {

class Clock : public bs::Component {
public:
    using OnTickEvent = std::function<void(int minutes, int seconds)>;
    using OnTickEnd = std::function<void(int minutes, int seconds)>;

    OnTickEnd onEnd;
    OnTickEvent onTick;
    bs::Ref<Interval> interval;
    int counter0 = 0;  // minutes still to show
    int counter1 = 0;  // seconds still to show

    static bs::Ref<Clock> StartTick(bs::Context& ctx, int minutes, int seconds, OnTickEvent onTickEvent,
                                    OnTickEnd onTickEnd);
    void StartTickDown(int minutes, int seconds, OnTickEvent onTickEvent, OnTickEnd onTickEnd);
    // Ends the clock and removes it; later calls, also from its own callbacks, do nothing.
    void StopTick();

private:
    void Tick();
    bool stopped_ = false;
};

}  // namespace Norrin::Timers
