/*
 * Puts a box with a touch receiver straight ahead of the current camera, taps the middle of the
 * screen and counts the events the receiver raises. The distances lie on both sides of its reach:
 * 8 and 11.5 must answer, 13 must not. One running game serves all the cases, so each target is
 * destroyed before the next is placed on the same line of sight.
 */
#include "PlayerFixture.h"
#include "platform/engine/Camera.h"
#include "platform/physics/BoxCollider.h"
#include "player/CameraController.h"
#include "player/WorldTouchReceiver.h"

namespace {

class WorldTouchInputTest : public PlayerTest {};

TEST_F(WorldTouchInputTest, ATapRaisesTheReceiverOnlyWithinReach) {
    struct Case {
        float distance;
        int raised;
    };
    Start();
    Frames(60);
    for (const Case c : {Case{8, 1}, Case{11.5f, 1}, Case{13, 0}}) {
        SCOPED_TRACE(c.distance);
        bs::Camera* cam = CameraController::currentCamera(ctx).Get();
        bs::GameObject* target = ctx.CreateObject("Target");
        // Placed so that its near face is the given distance from the camera.
        target->transform().SetPosition(cam->transform().Position() +
                                        cam->transform().Forward() * (c.distance + 0.5f));
        target->AddComponent<bs::BoxCollider>();
        auto* receiver = target->AddComponent<WorldTouchReceiver>();
        int raised = 0, pressed = 0;
        receiver->eventOnPointerUp.AddListener([&] { ++raised; });
        receiver->eventOnPointerDown.AddListener([&] { ++pressed; });
        Frames(1);
        const glm::vec2 center(ctx.screen().width / 2, ctx.screen().height / 2);
        ctx.input().TouchDown(3, center);
        Frames(5);
        ctx.input().TouchUp(3, center);
        Frames(1);
        EXPECT_EQ(raised, c.raised);
        // Even a tap within reach raises only the up event, although the finger rests for five
        // frames.
        EXPECT_EQ(pressed, 0);
        ctx.Destroy(target);
        Frames(1);
    }
}

}  // namespace
