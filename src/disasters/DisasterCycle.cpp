/*
 * Drives a disaster's clocks and spawner, and records started cycles so that StopRunning can reach
 * them. StartBuildPhase marks the cycle as running; Finish or CutShort clears the mark. Callbacks
 * reach the owner through a handle, because a timer can outlive the disaster.
 */
#include "disasters/DisasterCycle.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/DisasterBehaviour.h"
#include "platform/engine/Context.h"

using Norrin::Timers::Clock;
using Norrin::Timers::Interval;

namespace {
// The cycles that started on this client; the owner's handle tells whether the
// cycle (a member of its disaster) still exists.
struct StartedCycles {
    std::vector<std::pair<bs::Ref<DisasterBehaviour>, DisasterCycle*>> cycles;
};
}  // namespace

DisasterCycle::DisasterCycle(DisasterBehaviour& owner) : owner_(&owner) {}

void DisasterCycle::StopRunning(bs::Context& ctx) {
    auto& started = ctx.Global<StartedCycles>().cycles;
    // The cycle is a member of its owner, so its pointer must not be followed once the owner is
    // gone.
    std::erase_if(started, [](const auto& entry) { return !entry.first.Get(); });
    // Ending a cycle can run code that starts another and grows the list, so the loop walks a copy
    // and checks each owner again.
    const auto snapshot = started;
    for (const auto& [owner, cycle] : snapshot)
        if (owner.Get() && cycle->running_) cycle->CutShort();
}

void DisasterCycle::CutShort() {
    Clock* hazard = disasterClock.Get();
    if (hazard && hazard->onEnd) {
        // Copied before StopTick so that the callback can still run whatever stopping does to the
        // clock.
        const Clock::OnTickEnd end = hazard->onEnd;
        hazard->StopTick();
        end(0, 0);
        return;
    }
    // A build phase ends here without End().
    StopTimers();
    running_ = false;
}

bs::Ref<Clock> DisasterCycle::StartClock(ClockLength length, std::function<void()> onEnd) {
    bs::Ref<DisasterBehaviour> owner = owner_;
    return Clock::StartTick(
        owner->Ctx(), length.minutes, length.seconds,
        [owner](int minutes, int seconds) {
            if (DisasterBehaviour* d = owner.Get()) d->N_SetTimeText(minutes, seconds, bs::net::Target::All);
        },
        [owner, onEnd = std::move(onEnd)](int, int) {
            if (owner.Get() && onEnd) onEnd();
        });
}

bool DisasterCycle::StartBuildPhase(ClockLength classic, ClockLength ultra,
                                    std::function<void()> onBuildEnd) {
    DisasterBehaviour* owner = owner_.Get();
    if (!owner || !owner->N_IsMaster()) return false;
    StopTimers();
    running_ = true;
    auto& started = owner->Ctx().Global<StartedCycles>().cycles;
    // A restarted cycle keeps its single entry.
    if (std::none_of(started.begin(), started.end(), [this](const auto& e) { return e.second == this; }))
        started.emplace_back(owner_, this);
    owner->SetCanBuild(true);
    buildClock = StartClock(owner->IsUltra() ? ultra : classic, std::move(onBuildEnd));
    return true;
}

void DisasterCycle::StartDisasterPhase(ClockLength length, std::function<void()> onDisasterEnd) {
    DisasterBehaviour* owner = owner_.Get();
    if (!owner) return;
    owner->SetCanBuild(false);
    disasterClock = StartClock(length, std::move(onDisasterEnd));
}

void DisasterCycle::StartSpawner(float period, std::function<void()> tick) {
    DisasterBehaviour* owner = owner_.Get();
    if (!owner) return;
    // Without this, a second start would leave two spawners ticking.
    Interval::Stop(spawner);
    spawner = Interval::Start(owner->Ctx(), std::move(tick), period);
}

void DisasterCycle::StopTimers() {
    if (Clock* c = buildClock.Get()) c->StopTick();
    if (Clock* c = disasterClock.Get()) c->StopTick();
    Interval::Stop(spawner);
}

void DisasterCycle::Finish() {
    StopTimers();
    if (!running_) return;
    // Cleared before End(), so a Finish reached from inside it returns early.
    running_ = false;
    if (DisasterBehaviour* owner = owner_.Get()) owner->End();
}
