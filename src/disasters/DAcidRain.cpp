/*
 * Chains the build phase, the rain and the cleanup through callbacks given to the cycle.
 * InitDisaster starts the phase clock and the drop spawner, and StopDisaster clears the rain and
 * finishes the cycle. Drops and clearing are sent to all clients, whose handlers create and remove
 * the objects.
 */
#include "disasters/DAcidRain.h"

#include "core/FloatVector.h"
#include "core/MultiTag.h"
#include "disasters/RandomPoint.h"
#include "disasters/StormTiming.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkIdentity.h"

namespace calls = bs::proto::calls;

BS_COMPONENT(DAcidRain, [](bs::TypeBuilder<DAcidRain>& t) {
    DisasterBehaviour::DescribeFields(t);
    t.Field("radius", &DAcidRain::radius).Field("test", &DAcidRain::test);
});

void DAcidRain::OnCreate() {
    auto* id = OwnIdentity();
    if (!id) {
        Ctx().log().Warn("DAcidRain has no network identity: the rain calls cannot arrive");
        return;
    }
    id->Handle(calls::SpawnRainRPC, this, &DAcidRain::SpawnRainRPC);
    id->Handle(calls::ClearRPC, this, &DAcidRain::ClearRPC);
}

void DAcidRain::OnFrame() {
    if (!test) return;
    // Cleared first, so one tick of the flag starts one disaster phase.
    test = false;
    InitDisaster();
}

void DAcidRain::StartDisaster() {
    cycle_.StartBuildPhase(kBuildClassic, kBuildUltra, [this] { InitDisaster(); });
}

void DAcidRain::InitDisaster() {
    // The stage is read once, so the phase length and the drop period belong to the same stage.
    const int s = stage(Ctx());
    cycle_.StartDisasterPhase(StormTiming::PhaseLength(s), [this] { StopDisaster(); });
    SetScreenColor(kTint);
    cycle_.StartSpawner(StormTiming::AcidRainPeriod(s), [this] { SpawnTick(); });
    // Taken after both starts, since these handles mirror the clock and spawner just created.
    rainInterval = cycle_.disasterClock;
    rainSpawnInterval = cycle_.spawner;
}

glm::vec3 DAcidRain::NextDropPosition() {
    const glm::vec3 r = RandomPoint::InsideUnitSphere(Ctx().random());
    const glm::vec3 p = transform().Position();
    // Only x and z are spread: with radius 16, r.x = 0.5 puts the drop 8 units along x from the
    // component.
    return {p.x + radius * r.x, p.y, p.z + radius * r.z};
}

void DAcidRain::SpawnTick() {
    if (auto* id = OwnIdentity())
        id->Send(calls::SpawnRainRPC, bs::net::Target::All, FloatVector::ToFloatArray(NextDropPosition()));
}

void DAcidRain::StopDisaster() {
    DisableScreenColor();
    if (auto* id = OwnIdentity()) id->Send(calls::ClearRPC, bs::net::Target::All);
    cycle_.Finish();
}

void DAcidRain::OnHostLeft() {
    StopDisaster();
}

void DAcidRain::SpawnRainRPC(const bs::net::CallInfo&, const std::vector<float>& position) {
    // The sender picks the random position and clients only parse it, which keeps their drops in
    // the same places.
    const auto p = FloatVector::Parse(position);
    if (!p) {
        Ctx().log().Warn("SpawnRainRPC refused: a position is three finite floats");
        return;
    }
    if (bs::GameObject* drop = Ctx().Instantiate(kDropTemplate, *p))
        drop->AddComponent<MultiTag>()->AddTag(kRainTag);
}

void DAcidRain::ClearRPC(const bs::net::CallInfo&) {
    // Puddles are networked: the master that made them removes them from the room as well,
    // or every later joiner would receive all of them as live hazards that nobody clears.
    MultiTag::DestroyContainingTagNetwork(Ctx(), kPuddleTag);
    // Each client instantiated its own drops, so a local destroy is enough for them.
    MultiTag::DestroyContainingTag(Ctx(), kRainTag);
}
