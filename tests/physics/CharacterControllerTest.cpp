/*
 * Drives character controllers through small scenes, one Move per physics step, and checks where
 * their feet come to rest. The fixture puts the feet at the object's position, so heights compare
 * directly with the tops of surfaces, and the radius of 0.5 sets how near a mover gets to a wall.
 * Each test walks a fixed number of steps over the ground plane, then reads position, grounded
 * state or collision flags. Cases that share a world stand 10 units apart so that they do not
 * meet.
 */
#include "physics/PhysicsFixture.h"

namespace {

constexpr glm::vec3 kFall{0, -0.1f, 0};  // per step, as the player's gravity moves it

class CharacterControllerTest : public PhysicsTest {
protected:
    void SetUp() override { Ground(); }
    // Moves by the same displacement on each of n physics steps.
    void Walk(bs::CharacterController* cc, const glm::vec3& perStep, int n) {
        for (int i = 0; i < n; ++i) {
            cc->Move(perStep);
            Steps(1);
        }
    }
};

TEST_F(CharacterControllerTest, LandsAndStaysGroundedOnTheGroundAndOnBlocks) {
    struct Case {
        const char* surface;
        float top;
        bool kinematicBlock;
    };
    const Case cases[] = {
        {"ground", 0.0f, false}, {"static block", 1.0f, false}, {"kinematic block", 1.0f, true}};
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surface);
        x += 10;
        if (c.top > 0) {
            bs::BoxCollider* block = Box("block", {x, c.top / 2, 0}, {3, c.top, 3});
            if (c.kinematicBlock) block->object().AddComponent<bs::Rigidbody>()->isKinematic = true;
        }
        bs::CharacterController* cc = Mover("player", {x, c.top + 3, 0});
        // From 3 above the surface, 20 steps of 0.1 come down 2 and leave it 1 up, still in the
        // air. The next 20 ask for 2 more, so the surface has to stop it.
        Walk(cc, kFall, 20);
        EXPECT_FALSE(cc->IsGrounded());
        Walk(cc, kFall, 20);
        EXPECT_TRUE(cc->IsGrounded());
        EXPECT_NEAR(cc->transform().Position().y, c.top, 0.02f);
        // Standing still (no gravity while grounded) keeps it grounded.
        EXPECT_TRUE(Any(cc->Move(glm::vec3(0)), bs::CollisionFlags::Below));
        // 10 steps of 0.05 go 0.5 sideways, well inside the block's half width of 1.5, so it must
        // not lose its footing.
        Walk(cc, {0.05f, 0, 0}, 10);
        EXPECT_TRUE(cc->IsGrounded());
        EXPECT_NEAR(cc->transform().Position().y, c.top, 0.02f);
        EXPECT_NEAR(cc->transform().Position().x, x + 0.5f, 1e-3);
    }
}

TEST_F(CharacterControllerTest, StopsAtAWallAndSlidesAlongIt) {
    Box("wall", {3, 2, 0}, {1, 4, 20});  // its face at x = 2.5
    bs::CharacterController* cc = Mover("player", {0, 0, 0});
    // Asks for 4 units, but the capsule's radius of 0.5 stops its centre at 2.5 - 0.5 = 2.
    Walk(cc, {0.1f, 0, 0}, 40);
    EXPECT_TRUE(Any(cc->Flags(), bs::CollisionFlags::Sides));
    EXPECT_NEAR(cc->transform().Position().x, 2.0f, 0.02f);
    Walk(cc, {0.1f, 0, 0.1f}, 20);
    EXPECT_NEAR(cc->transform().Position().x, 2.0f, 0.02f);
    EXPECT_NEAR(cc->transform().Position().z, 2.0f, 0.05f) << "the sideways part goes on";
    EXPECT_NEAR(cc->transform().Position().y, 0.0f, 0.02f);
}

TEST_F(CharacterControllerTest, StepsOntoLowBlocksOnly) {
    struct Case {
        float height;
        bool climbs;
    };
    const Case cases[] = {{0.2f, true}, {0.6f, false}};
    float z = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        z += 10;
        Box("block", {3, c.height / 2, z}, {2, c.height, 2});  // from x = 2 to 4
        bs::CharacterController* cc = Mover("player", {0, 0, z});
        // Unhindered, 30 steps end at x = 3, in the middle of the block. The downward part keeps
        // pressing it onto whatever it stands on.
        Walk(cc, {0.1f, -0.1f, 0}, 30);
        const glm::vec3 p = cc->transform().Position();
        EXPECT_TRUE(cc->IsGrounded());
        if (c.climbs) {
            EXPECT_NEAR(p.y, c.height, 0.02f);
            EXPECT_NEAR(p.x, 3.0f, 0.01f);
        } else {
            EXPECT_NEAR(p.y, 0.0f, 0.02f);
            // Blocked at the face at x = 2, less the radius of 0.5.
            EXPECT_NEAR(p.x, 1.5f, 0.02f);
        }
    }
}

TEST_F(CharacterControllerTest, ATeleportWithTheColliderOffAndOnLandsExactlyAtTheTarget) {
    Box("tower", {10, 1, 10}, {4, 2, 4});  // its top at y = 2
    bs::CharacterController* cc = Mover("player", {0, 0, 0});
    Walk(cc, kFall, 5);
    ASSERT_TRUE(cc->IsGrounded());

    cc->SetEnabled(false);
    EXPECT_EQ(cc->Move({5, 0, 0}), bs::CollisionFlags::None);
    EXPECT_EQ(cc->transform().Position().x, 0.0f) << "a disabled mover does not move";
    const glm::vec3 target{10, 2, 10};
    cc->transform().SetPosition(target);
    cc->SetEnabled(true);
    EXPECT_EQ(cc->transform().Position(), target);

    // Moving straight down must not shift it sideways, hence the exact comparison of x and z.
    Walk(cc, kFall, 10);
    const glm::vec3 p = cc->transform().Position();
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_EQ(p.x, target.x);
    EXPECT_EQ(p.z, target.z);
    EXPECT_NEAR(p.y, target.y, 0.02f);
    // Its capsule went with it: a ray from above meets the player before the tower.
    bs::RaycastHit hit;
    ASSERT_TRUE(world.Raycast({10, 10, 10}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object()->Name(), "player");
    // Feet at 2 plus a height of 2 put the capsule's top at 4.
    EXPECT_NEAR(hit.point.y, 4.0f, 0.03f);
}

}  // namespace
