#include "core/Interval.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

namespace Norrin::Timers {

BS_COMPONENT_NAMED(Interval, "Interval",
                   [](bs::TypeBuilder<Interval>& t) { t.Field("time", &Interval::time).Field("timeRun", &Interval::timeRun); });

bs::Ref<Interval> Interval::Start(bs::Context& ctx, std::function<void()> tickAction, float seconds) {
    bs::GameObject* holder = ctx.CreateObject("Interval");
    auto* interval = holder->AddComponent<Interval>();
    interval->tickAction = std::move(tickAction);
    interval->time = seconds;
    interval->StartTick();
    return bs::Ref<Interval>(interval);
}

void Interval::Stop(Interval* interval) {
    if (!interval) return;
    interval->StopTick();
    // A stopped interval never runs again: its holder goes too, or a match that starts one a
    // cycle would pile them up for as long as the room plays.
    interval->Ctx().Destroy(&interval->object());
}

void Interval::StartTick() {
    timeRun = true;
    StartRoutine(TickRoutine());
}

bs::Routine Interval::TickRoutine() {
    for (;;) {
        co_await bs::Wait(time);
        if (!timeRun) co_return;
        if (tickAction) {
            // The action may replace tickAction or stop us; run a copy.
            auto action = tickAction;
            action();
        }
    }
}

}  // namespace Norrin::Timers
