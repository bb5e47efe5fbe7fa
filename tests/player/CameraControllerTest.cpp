/*
 * Turns the view by finger drags or by direct OnDrag calls, then checks the controller's angles,
 * the character's body, the animator and the cameras. Angles held by the controller change with
 * the drag itself, while the body, camera and animator follow over frames, so tests run frames
 * before reading those. The last test needs no scene and checks the angle clamp alone.
 */
#include "PlayerFixture.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "player/CameraController.h"
#include "player/EulerAngles.h"
#include "player/PlayerController.h"

namespace {

class CameraControllerTest : public PlayerTest {
protected:
    CameraController& Look() { return *CameraController::staticReference(ctx); }
    float BodyYaw() { return PlayerMath::EulerAngles(Character()->transform().Rotation()).y; }
    // One finger dragged across the screen, a single move.
    void Drag(glm::vec2 from, glm::vec2 to) {
        // Each touch phase gets its own frame, so the controller sees the press, the move and the
        // release separately.
        ctx.input().TouchDown(0, from);
        Frames(1);
        ctx.input().TouchMove(0, to);
        Frames(1);
        ctx.input().TouchUp(0, to);
        Frames(1);
    }
};

TEST_F(CameraControllerTest, AHundredPixelDragTurnsTheBodyEightyDegreesAndTheSwipeAreaHalfOfThat) {
    struct Case {
        const char* area;
        float degrees;
    };
    Start();
    // The same 100 pixels give 0.8 degrees per pixel on the first area and 0.4 on the second.
    for (const Case c : {Case{"PlayerHUD/LookArea", 80}, Case{"PlayerHUD/SwipeArea", 40}}) {
        SCOPED_TRACE(c.area);
        Frames(60);
        const float before = BodyYaw();
        const glm::vec2 at = ScreenCenterOf(c.area);
        Drag(at, at + glm::vec2(100, 0));
        EXPECT_NEAR(Look().currentRotation.y - before, c.degrees, 0.01f);
        Frames(60);  // the body eases to its target
        // Yaw wraps at 360, so the difference is brought back into range: from 350 to 70 gives 70
        // - 350 + 360 = 80.
        EXPECT_NEAR(std::fmod(BodyYaw() - before + 360.0f, 360.0f), c.degrees, 0.1f);
    }
    // The camera turns with the body, on the same yaw.
    EXPECT_NEAR(PlayerMath::EulerAngles(CameraController::currentCamera(ctx)->transform().Rotation()).y,
                BodyYaw(), 0.1f);
}

TEST_F(CameraControllerTest, LookingUpStopsAtEightyFiveDegreesAndTheBodyParameterAtOne) {
    Start();
    for (int i = 0; i < 10; ++i) Look().OnDrag(glm::vec2(0, 50));
    EXPECT_FLOAT_EQ(Look().verticalLookCamera, -85.0f);
    EXPECT_FLOAT_EQ(Look().verticalLook, 1.0f);
    Frames(60);
    EXPECT_NEAR(Character()->GetComponent<bs::Animator>()->GetFloat("Body_Vertical_f"), 1.0f, 1e-3f);
    const glm::vec3 camAngles =
        PlayerMath::EulerAngles(CameraController::currentCamera(ctx)->transform().Rotation());
    // Looking up is a negative pitch, but the angles read back from a rotation run from 0 to 360,
    // so -85 shows as 275.
    EXPECT_NEAR(camAngles.x, 360.0f - 85.0f, 0.1f);
    // Twice as many drags as before, as the view has to cross from one limit to the other.
    for (int i = 0; i < 20; ++i) Look().OnDrag(glm::vec2(0, -50));
    EXPECT_FLOAT_EQ(Look().verticalLookCamera, 85.0f);
    EXPECT_FLOAT_EQ(Look().verticalLook, -1.0f);
}

TEST_F(CameraControllerTest, WithNoFingerOnTheScreenTheDragDecaysToRest) {
    Start();
    Look().OnDrag(glm::vec2(40, 0));
    Frames(1);
    const float early = Look().deltaX;
    EXPECT_GT(early, 0);
    // One frame must already have taken something off the 40 pixels without bringing them to zero.
    EXPECT_LT(early, 40);
    Frames(120);
    EXPECT_LT(std::abs(Look().deltaX), 0.01f);
    EXPECT_EQ(CameraController::DeltaX(ctx), Look().deltaX);
}

TEST_F(CameraControllerTest, ThirdViewOrbitsAtAFixedRadiusWhileTheOrbitCameraIsShown) {
    Start();
    CameraController& look = Look();
    bs::Camera* orbit = look.thirdViewCamera.Get();
    ASSERT_NE(orbit, nullptr);
    EXPECT_FALSE(orbit->object().ActiveSelf());
    look.thirdViewMode = true;
    look.OnDrag(glm::vec2(200, 0));
    Frames(30);
    EXPECT_TRUE(orbit->object().ActiveSelf());
    // The orbit's centre is 1.6 above the character's position, not at its feet.
    const glm::vec3 pivot = Character()->transform().Position() + glm::vec3(0, 1.6f, 0);
    EXPECT_NEAR(glm::length(orbit->transform().Position() - pivot), 4.0f, 1e-3f);
    // The dot product of two unit vectors is 1 when they agree, so the camera has to face the
    // pivot.
    EXPECT_GT(glm::dot(orbit->transform().Forward(), glm::normalize(pivot - orbit->transform().Position())),
              0.999f);
    look.thirdViewMode = false;
    Frames(1);
    EXPECT_FALSE(orbit->object().ActiveSelf());
}

// A single turn is added or taken off before the limits apply: -400 becomes -40, but -720 becomes
// only -360 and is then clamped to -85. 100 and -90 need no fold and go straight to the nearer
// limit.
TEST(CameraControllerAngles, ClampAngle2FoldsOnceThenClamps) {
    struct Case {
        float in, out;
    };
    for (const Case c :
         {Case{-400, -40}, Case{400, 40}, Case{100, 85}, Case{-90, -85}, Case{-720, -85}, Case{10, 10}})
        EXPECT_FLOAT_EQ(CameraController::ClampAngle2(c.in, -85, 85), c.out) << c.in;
}

}  // namespace
