/*
 * Runs the player scene frame by frame and reads the hands' local rotation to tell two motions
 * apart. One test drags the camera while the player stands and expects a small lean that fades
 * out. The other holds the walk axis and counts how often HandBob changes sides. Both call Start()
 * first, because the hands are looked up in the running scene.
 */
#include "PlayerFixture.h"
#include "player/CameraController.h"
#include "player/EulerAngles.h"
#include "player/HandBob.h"
#include "player/PlayerHands.h"

namespace {

class PlayerHandsTest : public PlayerTest {
protected:
    bs::Transform& Hands() { return ctx.FindObjectOfType<PlayerHands>()->transform(); }
    // Signed degrees in (-180, 180].
    static float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }
};

TEST_F(PlayerHandsTest, StandingStillTheHandsLeanAtMostThreeDegreesAgainstTheDrag) {
    Start();
    ASSERT_NE(ctx.FindObjectOfType<HandBob>(), nullptr);  // added when the hands first became active
    // The tilt about x and z is put in by hand, so the near-zero checks below prove that the lean
    // clears it.
    Hands().SetLocalRotation(PlayerMath::Euler({20, 0, 15}));
    for (const float drag : {200.0f, -200.0f}) {
        SCOPED_TRACE(drag);
        CameraController::staticReference(ctx)->OnDrag(glm::vec2(drag, 0));
        Frames(3);
        const glm::vec3 a = PlayerMath::EulerAngles(Hands().LocalRotation());
        EXPECT_NEAR(Signed(a.x), 0, 1e-3f);
        EXPECT_NEAR(Signed(a.z), 0, 1e-3f);
        EXPECT_LT(std::abs(Signed(a.y)), 3.0f + 1e-3f);
        // Opposite signs give a negative product, so a lean of exactly zero fails too.
        EXPECT_LT(Signed(a.y) * drag, 0);  // against the drag
    }
    Frames(120);  // the drag has died away: the hands come back to rest
    EXPECT_LT(std::abs(Signed(PlayerMath::EulerAngles(Hands().LocalRotation()).y)), 0.05f);
}

TEST_F(PlayerHandsTest, WalkingRocksTheHandsAndStandingLeavesThemToTheLean) {
    Start();
    const glm::quat rest = Hands().LocalRotation();
    auto* bob = ctx.FindObjectOfType<HandBob>();
    ctx.input().SetAxis("Vertical", 1);
    int turns = 0;
    for (int i = 0; i < 60; ++i) {  // one second: the rock changes sides every 0.4 s
        const bool side = bob->up;
        Frames(1);
        turns += bob->up != side ? 1 : 0;
    }
    // Changes at 0.4 s and 0.8 s fall within the second, and the next would come at 1.2 s.
    EXPECT_EQ(turns, 2);
    // The absolute dot of two unit quaternions is 1 for equal rotations, so this asks for a turn
    // of more than about half a degree.
    EXPECT_LT(std::abs(glm::dot(Hands().LocalRotation(), rest)), 0.99999f);
}

}  // namespace
