#include "disasters/DFlood.h"

#include <algorithm>

#include "platform/engine/Context.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/render/MeshRenderer.h"

namespace calls = bs::proto::calls;

BS_COMPONENT(DFlood, [](bs::TypeBuilder<DFlood>& t) {
    DisasterBehaviour::DescribeFields(t);
    t.Field("water", &DFlood::water)
        .Field("speed", &DFlood::speed)
        .Field("targetAxisAmplitudeY", &DFlood::targetAxisAmplitudeY);
});

void DFlood::OnCreate() {
    TakeRestHeight();
    auto* id = OwnIdentity();
    if (!id) {
        Ctx().log().Warn("DFlood has no network identity: the flood calls cannot arrive");
        return;
    }
    id->Handle(calls::InitDisaster, this, &DFlood::InitDisaster);
    id->Handle(calls::StopDisaster, this, &DFlood::StopDisaster);
}

// A flood added by code gets its water after creation; it takes the rest height then.
void DFlood::OnStart() {
    DisasterBehaviour::OnStart();
    if (!restTaken_) TakeRestHeight();
}

void DFlood::TakeRestHeight() {
    bs::GameObject* w = water.Get();
    if (!w) return;
    const glm::vec3 p = w->transform().Position();
    defaultAxisY = p.y;
    targetPosition = {p.x, defaultAxisY + targetAxisAmplitudeY, p.z};
    restTaken_ = true;
}

void DFlood::StartDisaster() {
    cycle_.StartBuildPhase(kBuild, kBuild, [this] { SendOwn(calls::InitDisaster); });
}

void DFlood::SendOwn(const bs::proto::Call<>& call) {
    if (auto* id = OwnIdentity()) id->Send(call, bs::net::Target::All);
}

void DFlood::InitDisaster(const bs::net::CallInfo&) {
    floodStarted = true;
    // The master client times the flood and switches building off for everyone. The others send
    // nothing: their change would only repeat it, and in Protector, where building stays on, every
    // peer refuses a player other than the master switching it on.
    if (N_IsMaster()) cycle_.StartDisasterPhase(kFlood, [this] { SendOwn(calls::StopDisaster); });
}

void DFlood::OnPhysicsStep() {
    bs::GameObject* w = floodStarted ? water.Get() : nullptr;
    if (!w) return;
    const glm::vec3 p = w->transform().Position();
    const float k = std::min(1.0f, std::max(0.0f, Ctx().time().FixedDeltaTime() * speed));
    w->transform().SetPosition(p + (targetPosition - p) * k);
}

// At rest the water lies under the ground, where nobody sees it: its surface is drawn only while
// it is up, which spares a software renderer its many vertices in every other disaster.
void DFlood::OnLateFrame() {
    bs::GameObject* w = water.Get();
    if (!w || !restTaken_) return;
    const int shown = w->transform().Position().y > defaultAxisY + 0.01f ? 1 : 0;
    if (shown == surfaceShown_) return;
    surfaceShown_ = shown;
    for (auto* r : w->GetComponentsInChildren<bs::render::MeshRenderer>(true)) r->SetEnabled(shown == 1);
}

void DFlood::StopDisaster(const bs::net::CallInfo&) {
    PutWaterAtRest();
    floodStarted = false;
    cycle_.Finish();
}

void DFlood::PutWaterAtRest() {
    bs::GameObject* w = water.Get();
    if (!w) return;
    const glm::vec3 p = w->transform().Position();
    w->transform().SetPosition({p.x, defaultAxisY, p.z});
}

void DFlood::OnHostLeft() {
    cycle_.StopTimers();
    floodStarted = false;  // otherwise the next step would lift the water again
    PutWaterAtRest();
}
