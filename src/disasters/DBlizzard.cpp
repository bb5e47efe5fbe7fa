/*
 * Times a storm and spawns its gusts. Each spawner tick takes start and end points from NextGust
 * and sends them as float arrays through SpawnWindRPC; a client that receives them builds a local
 * moving object. The gusts share a tag, which is how ClearRPC finds those still flying when the
 * storm stops. OnCreate must register both handlers before either call can be handled.
 */
#include "disasters/DBlizzard.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/FloatVector.h"
#include "core/MultiTag.h"
#include "disasters/FollowVector.h"
#include "disasters/LocalSpawn.h"
#include "disasters/RandomPoint.h"
#include "disasters/StormTiming.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Context.h"
#include "platform/net/NetworkIdentity.h"

namespace calls = bs::proto::calls;

BS_COMPONENT(DBlizzard, [](bs::TypeBuilder<DBlizzard>& t) {
    DisasterBehaviour::DescribeFields(t);
    t.Field("targetPos", &DBlizzard::targetPos)
        .Field("test", &DBlizzard::test)
        .Field("audioSource", &DBlizzard::audioSource)
        .Field("fallFromStage", &DBlizzard::fallFromStage)
        .Field("fallShare", &DBlizzard::fallShare)
        .Field("fallHeight", &DBlizzard::fallHeight)
        .Field("fallSpread", &DBlizzard::fallSpread);
});

namespace {
// Components of a unit-sphere point lie between -1 and 1, so a free gust starts at most 180 from
// the blizzard on x and y and ends at most 100 from it.
constexpr float kFreeStartSpread = 180.0f;
constexpr float kEndSpread = 100.0f;
}  // namespace

void DBlizzard::OnCreate() {
    auto* id = OwnIdentity();
    if (!id) {
        Ctx().log().Warn("DBlizzard has no network identity: the wind calls cannot arrive");
        return;
    }
    id->Handle(calls::SpawnWindRPC, this, &DBlizzard::SpawnWindRPC);
    id->Handle(calls::ClearRPC, this, &DBlizzard::ClearRPC);
}

void DBlizzard::OnFrame() {
    if (!test) return;
    // Cleared first, so setting the flag once starts one run; that run skips the build phase.
    test = false;
    InitDisaster();
}

void DBlizzard::StartDisaster() {
    cycle_.StartBuildPhase(kBuildClassic, kBuildUltra, [this] { InitDisaster(); });
}

void DBlizzard::InitDisaster() {
    const int s = stage(Ctx());
    cycle_.StartDisasterPhase(StormTiming::PhaseLength(s), [this] { StopDisaster(); });
    SetScreenColor(kTint, kTintAlpha);
    SetSoundActive(true);  // the master client alone plays the storm
    cycle_.StartSpawner(StormTiming::BlizzardPeriod(s), [this] { SpawnTick(); });
    // Copied only after both start calls, so that the handles refer to this run's clock and
    // spawner.
    blizzardClock = cycle_.disasterClock;
    spawnBlizzardInterval = cycle_.spawner;
}

void DBlizzard::SetSoundActive(bool active) {
    if (auto* sound = audioSource.Get()) sound->object().SetActive(active);
}

float DBlizzard::TargetDepth() const {
    if (const bs::GameObject* target = targetPos.Get()) return target->transform().Position().z;
    Ctx().log().Debug("DBlizzard: no targetPos; gusts end at the blizzard's own depth");
    return transform().Position().z;
}

DBlizzard::Gust DBlizzard::FreeGust(const glm::vec3& r, const glm::vec3& r2) const {
    const glm::vec3 b = transform().Position();
    // With r2.x = 0.5 and r.x = -0.5 the gust starts at b.x + 90 and ends at b.x - 50. The z of
    // both random points is unused, since depth is fixed at each end.
    return {{b.x + kFreeStartSpread * r2.x, b.y + kFreeStartSpread * r2.y, b.z},
            {b.x + kEndSpread * r.x, b.y + kEndSpread * r.y, TargetDepth()}};
}

DBlizzard::Gust DBlizzard::AimedGust(const glm::vec3& player, const glm::vec3& r) const {
    const glm::vec3 b = transform().Position();
    const float height = player.y + kAimHeight;
    // Both ends share one height, so the flight is level: a player at y = 5 gives 7 throughout.
    // The end's x scatters round the blizzard, not round the player.
    return {{player.x, height, b.z}, {b.x + kEndSpread * r.x, height, TargetDepth()}};
}

DBlizzard::Gust DBlizzard::FallingGust(const glm::vec3& player, const glm::vec3& r) const {
    // With the default fallHeight, a player at y = 10 gives a start at 34 and an end at 8, so the
    // gust is removed at about y = 10.
    const glm::vec3 at(player.x + fallSpread * r.x, player.y, player.z + fallSpread * r.z);
    // It is gone once within the arrival distance of its end, so the end lies that far below the feet.
    return {at + glm::vec3(0.0f, fallHeight, 0.0f), at - glm::vec3(0.0f, kGustArrival, 0.0f)};
}

std::optional<DBlizzard::Gust> DBlizzard::NextGust() {
    const glm::vec3 r = RandomPoint::InsideUnitSphere(Ctx().random());
    const glm::vec3 r2 = RandomPoint::InsideUnitSphere(Ctx().random());
    // Draws above 2 fold into 2, and only 0 selects a free gust; 1 and 2 both go on to the aimed
    // branch.
    const int k = std::min(N_RandomInteger(0, 4), 2);
    Ctx().log().Debug("blizzard gust " + std::to_string(k));
    if (k == 0) return FreeGust(r, r2);
    const bs::net::NetworkIdentity* body = N_GetRandomPlayerBody();
    if (!body) {
        Ctx().log().Debug("DBlizzard: no player to aim a gust at");
        return std::nullopt;
    }
    return AimedGust(body->transform().Position(), r);
}

void DBlizzard::SpawnTick() {
    auto* id = OwnIdentity();
    if (!id) return;
    auto send = [id](const Gust& g) {
        id->Send(calls::SpawnWindRPC, bs::net::Target::All, FloatVector::ToFloatArray(g.start),
                 FloatVector::ToFloatArray(g.end));
    };
    if (const auto gust = NextGust()) send(*gust);
    // The fall is rolled separately from the gust above, so one tick can send two gusts or none.
    // At the default share of 0.02 about two ticks in a hundred pass, once the stage is reached.
    if (fallFromStage <= 0 || stage(Ctx()) < fallFromStage || Ctx().random().Value() >= fallShare) return;
    if (const bs::net::NetworkIdentity* body = N_GetRandomPlayerBody())
        send(FallingGust(body->transform().Position(), RandomPoint::InsideUnitSphere(Ctx().random())));
}

void DBlizzard::StopDisaster() {
    if (auto* id = OwnIdentity()) id->Send(calls::ClearRPC, bs::net::Target::AllBuffered);
    DisableScreenColor();
    cycle_.Finish();
    SetSoundActive(false);
}

void DBlizzard::SpawnWindRPC(const bs::net::CallInfo&, const std::vector<float>& start,
                             const std::vector<float>& end) {
    const auto from = FloatVector::Parse(start);
    const auto to = FloatVector::Parse(end);
    if (!from || !to) {
        Ctx().log().Warn("SpawnWindRPC refused: positions are three finite floats each");
        return;
    }
    bs::GameObject* gust = LocalSpawn::WithOwnRotation(Ctx(), kWindTemplate, *from);
    if (!gust) return;
    // These copies are local to each client, so the tag is the only handle ClearRPC has on them.
    gust->AddComponent<MultiTag>()->AddTag(kWindTag);
    auto* mover = gust->AddComponent<FollowVector>();
    mover->target = *to;
    mover->speed = kGustSpeed;
    mover->instanctly = false;
    mover->destroyObjectOnTargetOrDistance = true;
    mover->distanceForDestroy = kGustArrival;
    mover->actionOnRemoval = [] {};
    mover->StartMoving();
}

void DBlizzard::ClearRPC(const bs::net::CallInfo&) {
    MultiTag::DestroyContainingTag(Ctx(), kWindTag);
}
