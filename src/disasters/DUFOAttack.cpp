/*
 * Runs a timed stream of saucers. After the build phase, ForStage supplies the attack's length and
 * spawn period, and each spawner tick has SpawnUFO send one start position. The receiving clients
 * check it and build their own saucer in CreateUFO, which sets its target, speed and tag.
 * ClearUFOsRPC later removes the remaining saucers by that tag, because they are local objects and
 * not networked ones.
 */
#include "disasters/DUFOAttack.h"

#include <algorithm>

#include "core/FloatVector.h"
#include "core/FollowObject.h"
#include "core/GameResources.h"
#include "core/MultiTag.h"
#include "disasters/LocalSpawn.h"
#include "disasters/UFO.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkIdentity.h"

namespace calls = bs::proto::calls;

using bs::net::Target;

BS_COMPONENT(DUFOAttack, [](bs::TypeBuilder<DUFOAttack>& t) {
    DisasterBehaviour::DescribeFields(t);
    t.Field("begin", &DUFOAttack::begin)
        .Field("end", &DUFOAttack::end)
        .Field("beginAmplitudeX", &DUFOAttack::beginAmplitudeX)
        .Field("beginAmplitudeY", &DUFOAttack::beginAmplitudeY)
        .Field("maximumSpeed", &DUFOAttack::maximumSpeed)
        .Field("test", &DUFOAttack::test)
        .Field("testWithBuild", &DUFOAttack::testWithBuild)
        .Field("spawnUFO", &DUFOAttack::spawnUFO);
});

DUFOAttack::StageSettings DUFOAttack::ForStage(int stage) {
    switch (stage) {
        case 1:
            return {{1, 50}, 2.1f};
        case 2:
            return {{2, 5}, 1.8f};
        case 3:
            return {{2, 30}, 1.5f};
        case 4:
            return {{3, 10}, 1.3f};
        case 5:
            return {{4, 30}, 1.1f};
        // Stage 0 and stages above 5 land here, so a stage past 5 gets a shorter attack than stage
        // 5.
        default:
            return {{1, 35}, 2.1f};
    }
}

int DUFOAttack::SpeedFactor(int stage) {
    // Integer division: stage 5 gives 2 and stage 6 gives 3. The lower bound keeps stages 0 and 1
    // from multiplying the speed by zero.
    return std::max(1, stage / 2);
}

void DUFOAttack::OnCreate() {
    auto* id = OwnIdentity();
    if (!id) {
        Ctx().log().Warn("DUFOAttack has no network identity: the saucer calls cannot arrive");
        return;
    }
    id->Handle(calls::SpawnUFOCustomRPC, this, &DUFOAttack::SpawnUFOCustomRPC);
    id->Handle(calls::ClearUFOsRPC, this, &DUFOAttack::ClearUFOsRPC);
}

void DUFOAttack::OnStart() {
    DisasterBehaviour::OnStart();
    netView = bs::Ref<bs::net::NetworkIdentity>(OwnIdentity());
}

bs::net::NetworkIdentity* DUFOAttack::View() {
    // Looks the identity up again when the stored reference is empty, as it is before OnStart has
    // run.
    if (!netView.Get()) netView = bs::Ref<bs::net::NetworkIdentity>(OwnIdentity());
    return netView.Get();
}

void DUFOAttack::OnFrame() {
    if (test) {
        // Each switch is cleared before its action, so it fires once. This one skips the build
        // phase, while testWithBuild goes through it.
        test = false;
        InitDisaster();
    }
    if (testWithBuild) {
        testWithBuild = false;
        StartDisaster();
    }
    if (spawnUFO) {
        spawnUFO = false;
        SpawnUFO();
    }
}

void DUFOAttack::StartDisaster() {
    cycle.StartBuildPhase({3, 0}, {0, 20}, [this] { InitDisaster(); });
}

void DUFOAttack::InitDisaster() {
    // The test switch can lead here while a build clock is still running; stopping it keeps that
    // clock from ticking on into the attack.
    if (Norrin::Timers::Clock* c = buildClock.Get()) c->StopTick();
    const StageSettings settings = ForStage(stage(Ctx()));
    cycle.StartDisasterPhase(settings.length, [this] { StopDisaster(); });
    // The callback holds a reference instead of a bare pointer, so a tick that comes after this
    // component is gone does nothing.
    cycle.StartSpawner(settings.spawnPeriod, [self = bs::Ref<DUFOAttack>(this)] {
        if (DUFOAttack* d = self.Get()) d->SpawnUFO();
    });
}

void DUFOAttack::StopDisaster() {
    if (auto* id = View()) id->Send(calls::ClearUFOsRPC, Target::AllBuffered);
    cycle.Finish();
}

void DUFOAttack::SpawnUFO() {
    if (!N_IsMaster()) return;
    const bs::GameObject* start = begin.Get();
    auto* id = View();
    if (!start || !id) {
        Ctx().log().Warn("DUFOAttack: no start point or network identity, no saucer");
        return;
    }
    bs::Random& random = Ctx().random();
    // The amplitudes span x to both sides but y only upwards. With the defaults and a start point
    // at (0, 50, 0), x falls between -150 and 150, y between 50 and 80, and z stays 0.
    const glm::vec3 position =
        start->transform().Position() +
        glm::vec3(random.Range(-beginAmplitudeX, beginAmplitudeX), random.Range(0.0f, beginAmplitudeY), 0.0f);
    id->Send(calls::SpawnUFOCustomRPC, Target::All, FloatVector::ToFloatArray(position));
}

void DUFOAttack::SpawnUFOCustomRPC(const bs::net::CallInfo&, const std::vector<float>& position) {
    const auto at = FloatVector::Parse(position);
    if (!at) {
        Ctx().log().Warn("SpawnUFOCustomRPC: the position is not three finite numbers");
        return;
    }
    CreateUFO(*at);
}

bs::GameObject* DUFOAttack::CreateUFO(const glm::vec3& position) {
    bs::Context& ctx = Ctx();
    // Checked before spawning, so no saucer is left without a target. It applies in Protector too,
    // where the end point remains the fallback if no protected object is found.
    if (!end.Get()) {
        ctx.log().Warn("DUFOAttack: no end point, no saucer");
        return nullptr;
    }
    bs::GameObject* ufo = LocalSpawn::WithOwnRotation(ctx, kUfoResource, position);
    if (!ufo) return nullptr;
    auto* follower = ufo->AddComponent<FollowObject>();
    follower->target = end;
    // In the Protector mode the saucers go for the object the players defend.
    if (GetGameMode() == GameResources::Game::GAME_MODES[GameResources::Game::Protector])
        if (bs::GameObject* cube = MultiTag::FindFirst(ctx, UFO::kProtectedObjectTag))
            follower->target = bs::Ref<bs::GameObject>(cube);
    follower->instanctly = false;
    follower->destroyObjectOnTargetOrDistance = true;
    follower->distanceForDestroy = kArrivalDistance;
    // The speed is drawn here on each client and is not part of the call. With the default maximum
    // it lies between 24 and 40 up to stage 3, and between 48 and 80 at stages 4 and 5. The inner
    // max keeps the range valid if maximumSpeed is set below 24.
    follower->speed = ctx.random().Range(kMinimumSpeed, std::max(kMinimumSpeed, maximumSpeed)) *
                      static_cast<float>(SpeedFactor(stage(ctx)));
    // Started only after target, speed and removal distance are set, so that the movement begins
    // with the final values.
    follower->StartMoving();
    ufo->AddComponent<MultiTag>()->AddTag(kUfoTag);
    return ufo;
}

void DUFOAttack::ClearUFOsRPC(const bs::net::CallInfo&) {
    MultiTag::DestroyContainingTag(Ctx(), kUfoTag);
}
