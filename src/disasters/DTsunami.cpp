/*
 * Drives a wave from its scene position to a target and then puts it back. StartDisaster runs the
 * build phase on the host, StartWave shows the wave and sets the travelling flag, and OnFrame
 * moves it while that flag and canUse are both set. Arrival ends the disaster and sends
 * RestoreRPC, which resets and hides the wave on the receiving clients.
 */
#include "disasters/DTsunami.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "core/HostObserver.h"
#include "platform/engine/Context.h"
#include "platform/net/NetworkIdentity.h"

namespace calls = bs::proto::calls;

BS_COMPONENT(DTsunami, [](bs::TypeBuilder<DTsunami>& t) {
    DisasterBehaviour::DescribeFields(t);
    t.Field("tsunamiInstance", &DTsunami::tsunamiInstance)
        .Field("tsunamiTargetPosition", &DTsunami::tsunamiTargetPosition)
        .Field("tsunamiSpeed", &DTsunami::tsunamiSpeed)
        .Field("testTrigger", &DTsunami::testTrigger);
});

// The position is kept once per context, so if several tsunamis have a wave, the last one created
// sets it for all of them.
glm::vec3& DTsunami::defaultTsunamiPosition(bs::Context& ctx) {
    return ctx.Global<Shared>().defaultTsunamiPosition;
}

void DTsunami::OnCreate() {
    // The wave goes back to where the scene put it, so every tsunami starts from the same place.
    // Recorded now: a joiner replays the room's last RestoreRPC before its first frame.
    if (auto* wave = tsunamiInstance.Get()) defaultTsunamiPosition(Ctx()) = wave->transform().Position();
    auto* id = OwnIdentity();
    if (!id) {
        Ctx().log().Warn("DTsunami has no network identity: the wave calls cannot arrive");
        return;
    }
    id->Handle(calls::SetTsunamiActive, this, &DTsunami::SetTsunamiActive);
    id->Handle(calls::RestoreRPC, this, &DTsunami::RestoreRPC);
}

void DTsunami::OnStart() {
    DisasterBehaviour::OnStart();
    canUse = IsHost();
}

bool DTsunami::IsHost() const {
    const HostObserver* observer = HostObserver::GetHostObserver(Ctx());
    if (!observer) {
        Ctx().log().Debug("DTsunami: no HostObserver in the scene; this client does not drive the wave");
        return false;
    }
    return observer->IsPlayerHost();
}

void DTsunami::StartDisaster() {
    // Asked again here because the host may have changed since OnStart.
    canUse = IsHost();
    if (!canUse) return;
    if (cycle_.StartBuildPhase(kBuildClassic, kBuildUltra, [this] { StartWave(); }))
        buildInterval = cycle_.buildClock;
}

void DTsunami::StartWave() {
    SetCanBuild(false);
    startTsunamiDisplacement = true;
    // No real countdown is negative, so -1 makes the first ShowArrivalClock call send its time.
    shownSeconds_ = -1;
    if (auto* id = OwnIdentity()) id->Send(calls::SetTsunamiActive, bs::net::Target::All, true);
}

void DTsunami::OnFrame() {
    if (testTrigger) {
        testTrigger = false;
        canUse = true;
        StartWave();
    }
    if (!canUse || !startTsunamiDisplacement) return;
    bs::GameObject* wave = tsunamiInstance.Get();
    if (!wave || tsunamiTargetPosition.Missing()) {
        Ctx().log().Warn("DTsunami: the wave or its target is missing; the tsunami ends here");
        // Cleared before End so that the warning and the ending happen once, not on every frame.
        startTsunamiDisplacement = false;
        End();
        return;
    }
    MoveWave(*wave);
}

void DTsunami::MoveWave(bs::GameObject& wave) {
    bs::Transform& t = wave.transform();
    const glm::vec3 target = tsunamiTargetPosition->transform().Position();
    const glm::vec3 gap = target - t.Position();
    const float distance = glm::length(gap);
    const float step = tsunamiSpeed * Ctx().time().DeltaTime();
    // At speed 14 and a frame of 0.02 s the step is 0.28. Landing on the target when it is within
    // one step prevents overshoot, and also avoids dividing by a zero distance.
    t.SetPosition(distance <= step ? target : t.Position() + gap / distance * step);
    const float left = glm::distance(t.Position(), target);
    // Shown before the arrival test so that the last frame of the journey still sends 0:00.
    ShowArrivalClock(left);
    if (left > kArrivalDistance) return;
    startTsunamiDisplacement = false;
    End();
    if (auto* id = OwnIdentity()) id->Send(calls::RestoreRPC, bs::net::Target::AllBuffered);
}

void DTsunami::ShowArrivalClock(float distanceLeft) {
    // The wave has no clock of its own: the HUD counts down to its arrival instead of standing
    // at the build clock's last second.
    const float travel = std::max(0.0f, distanceLeft - kArrivalDistance);
    // Rounded up, so zero appears only on arrival: 1000 left at speed 14 is 996 / 14 = 71.1, shown
    // as 1:12. A speed of zero or less skips the division.
    const int seconds = tsunamiSpeed > 0 ? static_cast<int>(std::ceil(travel / tsunamiSpeed)) : 0;
    // Limits the network call to changes of the shown second instead of one per frame.
    if (seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    N_SetTimeText(seconds / 60, seconds % 60, bs::net::Target::All);
}

void DTsunami::SetTsunamiActive(const bs::net::CallInfo&, bool active) {
    if (auto* wave = tsunamiInstance.Get()) wave->SetActive(active);
}

void DTsunami::RestoreRPC(const bs::net::CallInfo&) {
    bs::GameObject* wave = tsunamiInstance.Get();
    if (!wave) return;
    wave->transform().SetPosition(defaultTsunamiPosition(Ctx()));
    wave->SetActive(false);
}
