/*
 * Covers the thunderbolt disaster from its timing rules to the bolts themselves. Some tests run
 * the whole disaster through InitDisaster and StopDisaster, others call StrikeFrom with a chosen
 * ray origin, and one instantiates a bolt directly to isolate its collision. Bolts and their
 * effects are short-lived, so tests look them up by name and let the clock run on between cases to
 * clear them. The last test repeats a strike with two networked clients.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "SkyFixture.h"
#include "core/DisasterBehaviour.h"
#include "disasters/DThunderbolts.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/physics/PlaneCollider.h"
#include "support/LoopbackWorld.h"

namespace {

class ThunderboltsTest : public ::testing::Test {
protected:
    // Only places the disaster and sets its radius; nothing strikes until the test calls
    // InitDisaster or StrikeFrom.
    DThunderbolts* Disaster(const glm::vec3& at, float radius) {
        bs::GameObject* o = client.ctx().CreateObject("DThunderbolts");
        o->transform().SetPosition(at);
        auto* d = o->AddComponent<DThunderbolts>();
        d->radius = radius;
        return d;
    }
    SkyClient client;
};

TEST_F(ThunderboltsTest, StrikePeriodFallsWithTheStageButNeverBelowItsFloor) {
    struct Case {
        int stage;
        float period;
    };
    // The period shrinks up to stage 5 and then holds at 0.28, which stages 9 and 40 confirm.
    const Case cases[] = {{1, 1.0f}, {2, 0.69f}, {3, 0.41f}, {4, 0.29f}, {5, 0.28f}, {9, 0.28f}, {40, 0.28f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        EXPECT_NEAR(DThunderbolts::StrikePeriod(c.stage), c.period, 0.005f);
        // The tolerance above would let 0.276 pass, so the floor is checked strictly on its own.
        EXPECT_GE(DThunderbolts::StrikePeriod(c.stage), 0.28f);
        EXPECT_EQ(DThunderbolts::DisasterLength(c.stage).minutes, 2);
        EXPECT_EQ(DThunderbolts::DisasterLength(c.stage).seconds, 0);
    }
}

TEST_F(ThunderboltsTest, TheDisasterPhaseStrikesAtTheStagePeriod) {
    client.Ground();
    for (int stage : {1, 5}) {
        SCOPED_TRACE(stage);
        // The stage is stored per context and must be set before InitDisaster, whose interval is
        // expected to match it: about 1 second at stage 1 and 0.28 at stage 5.
        DisasterBehaviour::stage(client.ctx()) = stage;
        DThunderbolts* d = Disaster({0, 50, 0}, 10.0f);
        d->InitDisaster();
        ASSERT_TRUE(d->interval.Get());
        EXPECT_FLOAT_EQ(d->interval->time, DThunderbolts::StrikePeriod(stage));
        ASSERT_TRUE(d->clock.Get());
        d->StopDisaster();
    }
}

TEST_F(ThunderboltsTest, ABoltNeedsSomethingUnderTheRayOrigin) {
    client.Ground();
    DThunderbolts* d = Disaster({0, 50, 0}, 10.0f);
    struct Case {
        const char* what;
        glm::vec3 origin;
        bool bolt;
    };
    // The ground is at y = 0. From -5 there is nothing below to hit; from 1200 the ground is below
    // but beyond the ray's reach.
    const Case cases[] = {
        {"above the ground", {3, 40, 4}, true},
        {"under the ground", {3, -5, 4}, false},
        {"too far above", {3, 1200, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the strike, so a miss can be shown to leave no object behind.
        const size_t before = client.ctx().Objects().size();
        EXPECT_EQ(d->StrikeFrom(c.origin), c.bolt);
        bs::GameObject* bolt = client.ctx().Find(DThunderbolts::thunderboltResource);
        ASSERT_EQ(bolt != nullptr, c.bolt);
        if (!bolt) {
            EXPECT_EQ(client.ctx().Objects().size(), before);
            continue;
        }
        // Checked before any time passes: the bolt appears at the point the ray hit, not at its
        // origin 40 units up.
        EXPECT_NEAR(bolt->transform().Position().y, 0.0f, 1e-3f);
        // Its first contact, with the ground, explodes it; a tenth of a second later it is gone.
        client.Run(0.05);
        EXPECT_EQ(CountNamed(client.ctx(), "ThunderExplosion"), 1);
        EXPECT_EQ(CountNamed(client.ctx(), "LightingSfx"), 1);
        client.Run(0.15);
        // The bolt must be gone before the next case, which looks up the same name and expects to
        // find nothing.
        EXPECT_FALSE(client.ctx().Find(DThunderbolts::thunderboltResource));
        client.Run(5.0);  // the effects clear themselves
        EXPECT_EQ(CountNamed(client.ctx(), "ThunderExplosion"), 0);
    }
}

TEST_F(ThunderboltsTest, FreeStrikesFromUnderTheGroundNeverMakeABolt) {
    client.Ground();
    DisasterBehaviour::stage(client.ctx()) = 5;
    struct Case {
        const char* what;
        float height;  // of the disaster; every free origin lies within 10 units of it
        bool bolts;
    };
    // Origins lie within 10 units of the disaster, so they span -40 to -20 in the first case,
    // wholly below the ground, and 20 to 40 in the second. The second case shows that the strikes
    // do run.
    for (const Case& c : {Case{"under the ground", -30.0f, false}, Case{"above it", 30.0f, true}}) {
        SCOPED_TRACE(c.what);
        DThunderbolts* d = Disaster({0, c.height, 0}, 10.0f);
        d->InitDisaster();
        int framesWithBolt = 0;
        // 300 frames are 5 seconds, time for about 17 strikes at the stage 5 period of 0.28. Every
        // frame is inspected because a bolt lasts only about a tenth of a second.
        for (int frame = 0; frame < 300; ++frame) {
            client.Frame();
            if (client.ctx().Find(DThunderbolts::thunderboltResource)) ++framesWithBolt;
        }
        EXPECT_EQ(framesWithBolt > 0, c.bolts);
        d->StopDisaster();
        // Lets leftover bolts and effects expire before the next case.
        client.Run(1.0);
    }
}

TEST_F(ThunderboltsTest, OnlyAnObjectThatIsNotSkippedSetsABoltOff) {
    struct Case {
        const char* engineTag;
        bool explodes;
    };
    for (const Case& c : {Case{"SkipOnCollider", false}, Case{"Untagged", true}}) {
        SCOPED_TRACE(c.engineTag);
        // This test creates no ground, so the box is the only collider the bolt can touch and its
        // tag alone decides the outcome.
        bs::GameObject* box = client.Box({0, 0, 0}, c.engineTag);
        bs::GameObject* bolt =
            bs::net::Network::Of(client.ctx())
                ->Instantiate(DThunderbolts::thunderboltResource, {0, 1, 0}, glm::quat(1, 0, 0, 0));
        ASSERT_TRUE(bolt);
        client.Run(1.0);
        EXPECT_EQ(CountNamed(client.ctx(), "ThunderExplosion") > 0, c.explodes);
        EXPECT_EQ(client.ctx().Find(DThunderbolts::thunderboltResource) == nullptr, c.explodes);
        client.ctx().Destroy(box);
        // A bolt that did not explode is still present and would upset the next case's lookup.
        client.ctx().Destroy(client.ctx().Find(DThunderbolts::thunderboltResource));
        client.Run(2.0);
    }
}

}  // namespace

namespace {

// The master's bolt reaches the other client, explodes on both, and leaves the room.
TEST(ThunderboltsRoom, TheMastersBoltStrikesEveryClientAndLeavesEverywhere) {
    bs::LoopbackWorld world(BRICKSTORM_ASSETS);
    auto [pa, pb] = JoinTwo(world, "storm");
    ASSERT_TRUE(pa && pb);
    bs::Context& a = *pa;
    bs::Context& b = *pb;
    // Each client simulates its own scene, so both need a ground for the bolt to hit.
    for (bs::Context* c : {&a, &b}) c->CreateObject("Ground")->AddComponent<bs::PlaneCollider>();
    bs::GameObject* o = a.CreateObject("DThunderbolts");
    auto* d = o->AddComponent<DThunderbolts>();
    world.Run(0.2);

    int explosionsOnB = 0;
    ASSERT_TRUE(d->StrikeFrom({2, 30, 2}));
    const bool seen = world.RunUntil([&] {
        // The explosion clears itself, so the highest count seen is kept instead of relying on one
        // look at the end.
        explosionsOnB = std::max(explosionsOnB, CountNamed(b, "ThunderExplosion"));
        return explosionsOnB > 0;
    });
    EXPECT_TRUE(seen);
    world.Run(1.0);
    EXPECT_EQ(CountNamed(a, DThunderbolts::thunderboltResource), 0);
    EXPECT_EQ(CountNamed(b, DThunderbolts::thunderboltResource), 0);
}

}  // namespace
