/*
 * Casts rays and spheres through a fixed row of boxes and checks which are hit, in what order and
 * how far away. SetUp places a trigger, a box on layer 2 and a wide wall behind one another, so
 * each filter setting lets the cast through to a different one. Expected distances run from the
 * origin at z = -10 to a box's near face. The last test adds objects of its own to the side, for
 * scale, parents and movement.
 */
#include "physics/PhysicsFixture.h"

#include "platform/physics/SphereCollider.h"

namespace {

// A row of colliders along +z, looked at from z = -10.
class PhysicsWorldCastTest : public PhysicsTest {
protected:
    void SetUp() override {
        // The near faces lie at z = -3.5, -0.5 and 4.5, which gives distances of 6.5, 9.5 and 14.5
        // from the origin.
        Box("zone", {0, 0, -3})->isTrigger = true;
        Box("aimIgnored", {0, 0, 0})->object().SetLayer(2);
        Box("wall", {0, 0, 5}, {4, 4, 1});
    }
    const glm::vec3 origin{0, 0, -10};
    const glm::vec3 forward{0, 0, 1};
};

TEST_F(PhysicsWorldCastTest, LayerMasksAndTriggersChooseWhatARayHits) {
    struct Case {
        int mask;
        bs::QueryTriggers triggers;
        const char* expected;  // nullptr: nothing
        float distance;
    };
    const Case cases[] = {
        {-1, bs::QueryTriggers::Ignore, "aimIgnored", 9.5f},
        {-5, bs::QueryTriggers::Ignore, "wall", 14.5f},  // every layer but 2
        {1 << 2, bs::QueryTriggers::Ignore, "aimIgnored", 9.5f},
        {-1, bs::QueryTriggers::Collide, "zone", 6.5f},
        {0, bs::QueryTriggers::Collide, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        bs::RaycastHit hit;
        const bool found =
            world.Raycast(origin, forward, hit, bs::PhysicsWorld::kUnlimited, c.mask, c.triggers);
        ASSERT_EQ(found, c.expected != nullptr);
        if (!found) continue;
        EXPECT_EQ(hit.object()->Name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3);
        EXPECT_NEAR(hit.point.z, origin.z + c.distance, 1e-3);
        EXPECT_NEAR(hit.normal.z, -1, 1e-4);
    }
    bs::RaycastHit hit;
    // The zone is only 6.5 away, within the limit, but by default triggers are passed over.
    EXPECT_FALSE(world.Raycast(origin, forward, hit, 9.0f)) << "the nearest solid is 9.5 away";
}

TEST_F(PhysicsWorldCastTest, RaycastAllListsEveryHitNearestFirst) {
    std::vector<std::string> names;
    for (const auto& hit : world.RaycastAll(origin, forward, 100, -1, bs::QueryTriggers::Collide))
        names.push_back(hit.object()->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"zone", "aimIgnored", "wall"}));
    // The mask drops aimIgnored and the default drops the zone, which leaves the wall.
    EXPECT_EQ(world.RaycastAll(origin, forward, 100, -5).size(), 1u);
}

TEST_F(PhysicsWorldCastTest, SphereCastsHitWhatARayWouldMiss) {
    const glm::vec3 beside = origin + glm::vec3(0.8f, 0, 0);  // the small boxes end at x = 0.5
    bs::RaycastHit hit;
    ASSERT_TRUE(world.Raycast(beside, forward, hit));
    EXPECT_EQ(hit.object()->Name(), "wall");
    ASSERT_TRUE(world.SphereCast(beside, 0.5f, forward, hit));
    EXPECT_EQ(hit.object()->Name(), "aimIgnored");
    // The sphere's centre passes 0.3 beside the box's edge, so it touches with the centre 0.4
    // short of the face: about 9.1 along, at the edge x = 0.5.
    EXPECT_LT(hit.distance, 9.5f);
    EXPECT_NEAR(hit.point.x, 0.5f, 0.02f);
    ASSERT_TRUE(world.SphereCast(beside, 0.5f, forward, hit, 100, -5));
    EXPECT_EQ(hit.object()->Name(), "wall");
    // The zone is in the sphere's path too, but as a trigger it is not counted.
    EXPECT_EQ(world.SphereCastAll(beside, 0.5f, forward).size(), 2u);
}

TEST_F(PhysicsWorldCastTest, CastsStartingInsideAColliderPassOutOfIt) {
    bs::RaycastHit hit;
    // Starts at the centre of aimIgnored, which must not be reported as a hit.
    ASSERT_TRUE(world.Raycast({0, 0, 0}, forward, hit));
    EXPECT_EQ(hit.object()->Name(), "wall");
    ASSERT_TRUE(world.SphereCast({0, 0, 0}, 0.3f, forward, hit));
    EXPECT_EQ(hit.object()->Name(), "wall");
    // The sphere reaches z = -0.4, just past the box's face at -0.5.
    ASSERT_TRUE(world.SphereCast({0, 0, -1}, 0.6f, forward, hit)) << "overlapping at the start";
    EXPECT_EQ(hit.object()->Name(), "wall");
    // Going backwards it leaves the same box and meets the zone's far side at z = -2.5.
    ASSERT_TRUE(world.Raycast({0, 0, 0}, -forward, hit, 100, -1, bs::QueryTriggers::Collide));
    EXPECT_EQ(hit.object()->Name(), "zone");
}

TEST_F(PhysicsWorldCastTest, CastsFollowScaleParentsAndCodeMovingThings) {
    // A unit box under a parent scaled four times is four units wide.
    bs::GameObject* big = Object("big", {10, 0, 0});
    big->transform().SetLocalScale(glm::vec3(4));
    Box("scaled", {10, 0, 0}, glm::vec3(1), big);
    // A child collider of a rigid body keeps its own layer.
    bs::GameObject* body = Object("body", {20, 0, 0});
    body->AddComponent<bs::Rigidbody>()->isKinematic = true;
    Box("part", {20, 0, 0}, glm::vec3(1), body)->object().SetLayer(2);
    Box("behindPart", {20, 0, 3});

    bs::RaycastHit hit;
    ASSERT_TRUE(world.Raycast({10, 0, -10}, forward, hit));
    EXPECT_EQ(hit.object()->Name(), "scaled");
    // Half of the scaled width is 2, so the near face is at z = -2, 8 from the start.
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3);
    ASSERT_TRUE(world.Raycast({20, 0, -10}, forward, hit));
    EXPECT_EQ(hit.object()->Name(), "part");
    // The collider is on the child, yet the hit names the parent's body.
    EXPECT_EQ(hit.rigidbody(), body->GetComponent<bs::Rigidbody>());
    ASSERT_TRUE(world.Raycast({20, 0, -10}, forward, hit, 100, -5));
    EXPECT_EQ(hit.object()->Name(), "behindPart");

    // Moved between frames: the next frame's casts see the new place.
    big->transform().SetPosition({30, 0, 0});
    // A frame of zero length is enough to bring the moved parent's child collider to its new
    // place.
    ctx.Frame(0.0f);
    EXPECT_FALSE(world.Raycast({10, 0, -10}, forward, hit));
    ASSERT_TRUE(world.Raycast({30, 0, -10}, forward, hit));
    EXPECT_EQ(hit.object()->Name(), "scaled");
}

}  // namespace
