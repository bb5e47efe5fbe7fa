/*
 * Tests the turret's shots, first on one client and then across two. The turret is set upright so
 * that a bullet's path is a vertical line with an easily computed end. Bullets are counted by name
 * in each client's context, which is how a local shot is told apart from a networked one.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "SkyFixture.h"
#include "disasters/FollowVector.h"
#include "disasters/Turret.h"
#include "platform/engine/GameObject.h"
#include "support/LoopbackWorld.h"

namespace {

// The shipped turret with its barrel turned straight up.
Turret* UprightTurret(bs::Context& ctx, const glm::vec3& at) {
    bs::GameObject* o = ctx.Instantiate("Turret", at);
    // Passes a failed instantiation on as null, so callers assert on the result before using it.
    if (!o) return nullptr;
    auto* turret = o->GetComponent<Turret>();
    turret->turretGear->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    return turret;
}

int Bullets(bs::Context& ctx) {
    return CountNamed(ctx, "TurretBullet");
}

TEST(TurretShot, PointingUpEndsAHundredUnitsAboveTheMuzzle) {
    SkyClient client;
    Turret* turret = UprightTurret(client.ctx(), {5, 0, 5});
    ASSERT_TRUE(turret);
    client.Frame();
    const glm::vec3 muzzle = turret->bulletMouthPoint->transform().Position();
    bs::GameObject* bullet = turret->SpawnBullet(muzzle);
    ASSERT_TRUE(bullet);
    EXPECT_EQ(bullet->transform().Parent(), &turret->bulletMouthPoint->transform());
    const glm::vec3 end = bullet->GetComponent<FollowVector>()->target;
    EXPECT_LT(glm::distance(end, muzzle + glm::vec3(0, 100, 0)), 1e-3f);

    // Straight up at 14 units per second; gone within 2 units of the end, after about 7 s.
    bs::Ref<bs::GameObject> alive(bullet);
    // Holds the position from before the latest frame, so the end of the flight can still be
    // checked once the bullet is gone.
    glm::vec3 last = muzzle;
    double flight = 0;
    // The 10 second cap stops the loop if the bullet never disappears.
    while (alive.Get() && !alive->IsDestroying() && flight < 10) {
        last = alive->transform().Position();
        client.Frame();
        flight += 1.0 / 60.0;
    }
    EXPECT_FALSE(alive.Get() && !alive->IsDestroying());
    // The bullet travels 100 - 2 = 98 units at 14 per second, which takes 7 seconds.
    EXPECT_NEAR(flight, 98.0 / 14.0, 0.1);
    EXPECT_LT(glm::distance(glm::vec2(last.x, last.z), glm::vec2(muzzle.x, muzzle.z)), 1e-3f);
    // One frame covers 14 / 60, about 0.23 units, so the last recorded position may lie that much
    // short of the 2 unit limit.
    EXPECT_NEAR(glm::distance(last, end), 2.0f, 0.3f);
}

TEST(TurretShot, TheTestSwitchFiresExactlyOneLocalShot) {
    SkyClient client;
    Turret* turret = UprightTurret(client.ctx(), {5, 0, 5});
    ASSERT_TRUE(turret);
    turret->bulletTest = true;
    client.Run(0.5);
    EXPECT_EQ(Bullets(client.ctx()), 1);
    // The switch must clear itself, otherwise later frames in the half second would fire again.
    EXPECT_FALSE(turret->bulletTest);
}

TEST(TurretShot, AnOfflineShotStaysLocalAndARealOneReachesEveryone) {
    bs::LoopbackWorld world(BRICKSTORM_ASSETS);
    auto [pa, pb] = JoinTwo(world, "turret");
    ASSERT_TRUE(pa && pb);
    bs::Context& a = *pa;
    bs::Context& b = *pb;
    Turret* shooter = UprightTurret(a, {0, 0, 0});
    ASSERT_TRUE(UprightTurret(b, {0, 0, 0}));
    world.Run(0.5);

    shooter->ShootOffline();
    world.Run(1.0);
    EXPECT_EQ(Bullets(a), 1);
    EXPECT_EQ(Bullets(b), 0);

    shooter->Shoot();
    EXPECT_TRUE(world.RunUntil([&] { return Bullets(b) == 1; }, 2.0));
    // The offline bullet is still in its roughly 7 second flight, so a now holds both shots while
    // b has only the networked one.
    EXPECT_EQ(Bullets(a), 2);
}

}  // namespace
