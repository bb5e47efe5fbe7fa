/*
 * Runs a countdown as a component on a GameObject made just for it. StartTick builds the object
 * and hands the values to StartTickDown, which starts a one-second Interval; each firing enters
 * Tick, which reports the current value before lowering it. Reaching zero, or a call to StopTick,
 * ends the run and destroys both the interval's object and the clock's own.
 */
#include "core/Clock.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

namespace Norrin::Timers {

BS_COMPONENT_NAMED(Clock, "Clock");

bs::Ref<Clock> Clock::StartTick(bs::Context& ctx, int minutes, int seconds, OnTickEvent onTickEvent,
                                OnTickEnd onTickEnd) {
    bs::GameObject* holder = ctx.CreateObject("Clock");
    auto* clock = holder->AddComponent<Clock>();
    clock->StartTickDown(minutes, seconds, std::move(onTickEvent), std::move(onTickEnd));
    return bs::Ref<Clock>(clock);
}

void Clock::StartTickDown(int minutes, int seconds, OnTickEvent onTickEvent, OnTickEnd onTickEnd) {
    onTick = std::move(onTickEvent);
    onEnd = std::move(onTickEnd);
    counter0 = minutes;
    counter1 = seconds;
    bs::Ref<Clock> self(this);
    interval = Interval::Start(Ctx(), [self] {
        if (Clock* c = self.Get()) c->Tick();
    }, 1.0f);
}

void Clock::Tick() {
    if (stopped_) return;
    if (counter1 <= 0 && counter0 <= 0) {
        if (onEnd) {
            auto end = onEnd;
            end(0, 0);
        }
        StopTick();
        return;
    }
    if (onTick) {
        // The call runs on a copy, so a callback may replace onTick without destroying the
        // function being executed.
        auto tick = onTick;
        tick(counter0, counter1);
        if (stopped_) return;
    }
    // After 1:00 the next value is 0:59, so the borrow skips the ordinary decrement.
    if (counter1 <= 0) {
        counter0--;
        counter1 = 59;
        return;
    }
    counter1--;
}

void Clock::StopTick() {
    if (stopped_) return;
    stopped_ = true;
    if (Interval* i = interval.Get()) {
        i->StopTick();
        // The interval's own holder object goes too: a stopped clock never
        // restarts, and idle holders would pile up over a long match.
        Ctx().Destroy(&i->object());
    }
    Ctx().Destroy(&object());
}

}  // namespace Norrin::Timers
