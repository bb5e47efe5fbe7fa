/*
 * Strikes at a stage-dependent rate during the disaster phase. Each spawner tick chooses an
 * origin, either above a random player or block or at a free random point, and casts a ray
 * straight down from it. The hit point becomes the position of a networked bolt. Choosing and
 * creating happen on the master client alone, since the network carries the bolt to the others.
 */
#include "disasters/DThunderbolts.h"

#include <algorithm>
#include <string>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/PhysicsWorld.h"

BS_COMPONENT(DThunderbolts, [](bs::TypeBuilder<DThunderbolts>& t) {
    DisasterBehaviour::DescribeFields(t);
    t.Field("radius", &DThunderbolts::radius)
        .Field("testDisaster", &DThunderbolts::testDisaster)
        .Field("testDisasterWithTime", &DThunderbolts::testDisasterWithTime);
});

namespace {
constexpr int kStrikeKinds = 6;
constexpr int kPlayerStrike = 0;
constexpr int kPropStrike = 1;
}  // namespace

float DThunderbolts::StrikePeriod(int stage) {
    // The limits matter at both ends: stage 1 gives 1 / 0.45 = 2.22, cut to 1.0, and stage 5 gives
    // 1 / 4.45 = 0.22, raised to 0.28. Stage 3 lies between them at about 0.41.
    return std::min(1.0f, std::max(0.28f, 1.0f / (static_cast<float>(stage) - 0.55f)));
}

ClockLength DThunderbolts::DisasterLength(int stage) {
    return {std::min(stage + 1, 2), 0};
}

void DThunderbolts::StartDisaster() {
    cycle.StartBuildPhase({2, 0}, {0, 20}, [this] { InitDisaster(); });
}

void DThunderbolts::InitDisaster() {
    const int s = stage(Ctx());
    cycle.StartDisasterPhase(DisasterLength(s), [this] { StopDisaster(); });
    // The spawner holds a handle instead of a raw pointer, so a tick after this component is gone
    // does nothing.
    cycle.StartSpawner(StrikePeriod(s), [self = bs::Ref<DThunderbolts>(this)] {
        if (DThunderbolts* d = self.Get()) d->Strike();
    });
}

// Bolts already out finish on their own: there is nothing to clear.
void DThunderbolts::StopDisaster() {
    cycle.Finish();
}

void DThunderbolts::OnFrame() {
    if (testDisaster) {
        testDisaster = false;
        InitDisaster();
    }
    if (testDisasterWithTime) {
        testDisasterWithTime = false;
        StartDisaster();
    }
}

glm::vec3 DThunderbolts::FreeOrigin() {
    bs::Random& random = Ctx().random();
    glm::vec3 r;
    // Draws from a cube until the point falls inside the unit sphere, which spreads points evenly
    // through its volume. (0.9, 0.9, 0) has squared length 1.62 and is drawn again; (0.5, 0.5,
    // 0.5) has 0.75 and is kept.
    do {
        r = {random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)};
    } while (glm::dot(r, r) > 1.0f);
    return transform().Position() + radius * r;
}

void DThunderbolts::Strike() {
    if (!N_IsMaster()) return;
    const int kind = N_RandomInteger(0, kStrikeKinds);
    bs::net::NetworkIdentity* aim = nullptr;
    if (kind == kPlayerStrike) aim = N_GetRandomPlayerBody();
    if (kind == kPropStrike) aim = N_GetRandomProp();
    // With nobody (or no block) to aim at, the strike falls somewhere free instead.
    glm::vec3 origin = FreeOrigin();
    if (aim) {
        const glm::vec3 target = aim->transform().Position();
        // Takes x and z from the target but the height from this object, so the ray comes down
        // from the storm's level.
        origin = {target.x, transform().Position().y, target.z};
    }
    StrikeFrom(origin);
}

bool DThunderbolts::StrikeFrom(const glm::vec3& origin) {
    bs::PhysicsWorld* world = bs::PhysicsWorld::Of(Ctx());
    bs::net::Network* net = bs::net::Network::Of(Ctx());
    if (!world || !net) {
        Ctx().log().Warn("DThunderbolts: no physics world or network, no strike");
        return false;
    }
    std::string error;
    // The template is looked up for its rotation, and a failed lookup is logged before anything is
    // created on the network.
    const bs::ObjectDesc* bolt = Ctx().resources().Template(thunderboltResource, error);
    if (!bolt) {
        Ctx().log().Warn("DThunderbolts: " + error);
        return false;
    }
    bs::RaycastHit hit;
    // With no surface within kRayLength there is no bolt, and this tick's strike is lost.
    if (!world->Raycast(origin, glm::vec3(0, -1, 0), hit, kRayLength)) return false;
    return net->Instantiate(thunderboltResource, hit.point, bolt->rotation) != nullptr;
}
