// Two fingers on the gameplay HUD, as SDL reports them from a phone's screen:
// SDL's display-less video driver gives the game a real window, and the
// fingers arrive as injected touch events.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>

#include "ViewFixture.h"
#include "core/ModeManager.h"
#include "platform/engine/GameObject.h"
#include "player/CameraController.h"
#include "player/EulerAngles.h"
#include "player/PlayerController.h"

namespace {

constexpr int kW = 960, kH = 540;

void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.common.timestamp = SDL_GetTicks();
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x / kW;  // SDL gives fingers in parts of the window, from the top left
    e.tfinger.y = y / kH;
    SDL_PushEvent(&e);
}

}  // namespace

TEST(Touch, OneFingerWalksWithTheJoystickWhileAnotherTurnsTheView) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto ctx = OfflineClient(kW, kH);
    bs::render::RenderOptions options;
    options.window.width = kW;
    options.window.height = kH;
    ASSERT_NE(bs::render::CreateRenderSystem(*ctx, options), nullptr);
    ASSERT_TRUE(ctx->LoadSceneNow("Gameplay"));
    ctx->RunFor(0.5);
    // Alone in the room this client is the host, whose waiting panel would take the touches.
    ctx->FindObjectOfType<ModeManager>()->HideWaitingPanel();
    ctx->RunFor(0.1);
    bs::GameObject* body = PlayerController::GetPlayerController(*ctx)->CharacterObject();
    ASSERT_NE(body, nullptr);
    const float yaw = PlayerMath::EulerAngles(body->transform().Rotation()).y;

    // The left thumb on the floating joystick (lower left corner), the right one on the look area,
    // both moving at once.
    Finger(SDL_FINGERDOWN, 7, 50, 490);
    Finger(SDL_FINGERDOWN, 9, 700, 260);
    ctx->Frame(1.0f / 60.0f);
    ctx->Frame(1.0f / 60.0f);
    float vertical = 0;
    for (int i = 1; i <= 10; ++i) {
        Finger(SDL_FINGERMOTION, 7, 50, 490 - 6.0f * static_cast<float>(i));
        Finger(SDL_FINGERMOTION, 9, 700 + 8.0f * static_cast<float>(i), 260);
        ctx->Frame(1.0f / 60.0f);
        vertical = std::max(vertical, ctx->input().GetAxis("Vertical"));
    }
    EXPECT_GT(vertical, 0.3f) << "pushing the stick up walks forward";
    ctx->RunFor(0.3);
    const float turned = PlayerMath::EulerAngles(body->transform().Rotation()).y - yaw;
    EXPECT_GT(turned, 20.0f) << "dragging right turns the view right at the same time";

    Finger(SDL_FINGERUP, 7, 50, 430);
    Finger(SDL_FINGERUP, 9, 780, 260);
    ctx->RunFor(0.2);
    EXPECT_EQ(ctx->input().GetAxis("Vertical"), 0.0f) << "letting go stops";
}
