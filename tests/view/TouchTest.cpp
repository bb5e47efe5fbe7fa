// Two fingers on the gameplay HUD, as SDL reports them from a phone's screen:
// SDL's display-less video driver gives the game a real window, and the
// fingers arrive as injected touch events.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "ViewFixture.h"
#include "core/ModeManager.h"
#include "platform/engine/GameObject.h"
#include "player/CameraController.h"
#include "player/EulerAngles.h"
#include "player/PlayerController.h"
#include "economy/PlayerSettings.h"
#include "player/WeaponManager.h"
#include "platform/ui/UIRect.h"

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

// The gameplay scene in a real window of kW x kH, played for a moment. Alone in the room this
// client is the host, whose waiting panel would take the touches: it is put away.
void OpenGameplay(std::unique_ptr<bs::Context>& ctx) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ctx = OfflineClient(kW, kH);
    bs::render::RenderOptions options;
    options.window.width = kW;
    options.window.height = kH;
    ASSERT_NE(bs::render::CreateRenderSystem(*ctx, options), nullptr);
    ASSERT_TRUE(ctx->LoadSceneNow("Gameplay"));
    ctx->RunFor(0.5);
    ctx->FindObjectOfType<ModeManager>()->HideWaitingPanel();
    ctx->RunFor(0.1);
}

}  // namespace

TEST(Touch, OneFingerWalksWithTheJoystickWhileAnotherTurnsTheView) {
    std::unique_ptr<bs::Context> ctx;
    ASSERT_NO_FATAL_FAILURE(OpenGameplay(ctx));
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

// Three thumbs and fingers at once as a player fights: one walks with the joystick, one turns the
// view, one holds Fire. A fourth finger landing on any of those controls takes none of them over,
// and a finger sliding off the glass lets go of its control as a lifted one would.
TEST(Touch, ThreeFingersActAtOnceAFourthTakesNoneOverAndOneSlidingOffTheEdgeLetsGo) {
    std::unique_ptr<bs::Context> ctx;
    ASSERT_NO_FATAL_FAILURE(OpenGameplay(ctx));
    bs::GameObject* body = PlayerController::GetPlayerController(*ctx)->CharacterObject();
    ASSERT_NE(body, nullptr);
    WeaponManager* weapons = WeaponManager::staticWeaponManagerReference(*ctx).Get();
    ASSERT_NE(weapons, nullptr);
    const bs::Rect fireRect = ctx->Find("PlayerHUD/FireButton")->GetComponent<bs::UIRect>()->ScreenRect();
    const glm::vec2 fire(fireRect.Center().x, kH - fireRect.Center().y);  // from the top left
    auto yaw = [&] { return PlayerMath::EulerAngles(body->transform().Rotation()).y; };
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) ctx->Frame(1.0f / 60.0f);
    };

    Finger(SDL_FINGERDOWN, 7, 50, 490);     // the joystick
    Finger(SDL_FINGERDOWN, 9, 700, 260);    // the look area
    Finger(SDL_FINGERDOWN, 11, fire.x, fire.y);  // Fire, held
    frames(2);
    for (int i = 1; i <= 10; ++i) {
        Finger(SDL_FINGERMOTION, 7, 50, 490 - 6.0f * static_cast<float>(i));
        Finger(SDL_FINGERMOTION, 9, 700 + 8.0f * static_cast<float>(i), 260);
        frames(1);
    }
    frames(5);
    EXPECT_GT(ctx->input().GetAxis("Vertical"), 0.3f) << "walking";
    EXPECT_TRUE(weapons->Shooting()) << "shooting";
    const glm::vec2 stick(ctx->input().GetAxis("Horizontal"), ctx->input().GetAxis("Vertical"));

    // A fourth finger taps Fire, then lands on the joystick and on the look area and drags.
    Finger(SDL_FINGERDOWN, 13, fire.x + 5, fire.y);
    frames(2);
    Finger(SDL_FINGERUP, 13, fire.x + 5, fire.y);
    frames(2);
    EXPECT_TRUE(weapons->Shooting()) << "a second finger lifted from Fire does not stop the one holding it";
    Finger(SDL_FINGERDOWN, 15, 120, 470);
    for (int i = 1; i <= 10; ++i) {
        Finger(SDL_FINGERMOTION, 15, 120 + 10.0f * static_cast<float>(i), 470);
        frames(1);
    }
    EXPECT_NEAR(ctx->input().GetAxis("Horizontal"), stick.x, 0.01f) << "the joystick stays with its thumb";
    EXPECT_NEAR(ctx->input().GetAxis("Vertical"), stick.y, 0.01f);
    Finger(SDL_FINGERUP, 15, 220, 470);
    frames(2);
    EXPECT_NEAR(ctx->input().GetAxis("Vertical"), stick.y, 0.01f) << "nor lets go when another finger does";
    frames(20);
    const float before = yaw();
    Finger(SDL_FINGERDOWN, 17, 600, 200);
    for (int i = 1; i <= 10; ++i) {
        Finger(SDL_FINGERMOTION, 17, 600 - 20.0f * static_cast<float>(i), 200);
        frames(1);
    }
    frames(20);
    EXPECT_NEAR(yaw(), before, 0.5f) << "the view follows only the finger that turns it";
    Finger(SDL_FINGERUP, 17, 400, 200);

    // The look finger and the joystick's thumb slide off the edges of the glass.
    Finger(SDL_FINGERMOTION, 9, kW + 12.0f, 260);
    Finger(SDL_FINGERMOTION, 7, 50, kH + 8.0f);
    frames(3);
    EXPECT_EQ(ctx->input().GetAxis("Vertical"), 0.0f) << "off the edge, the stick lets go";
    EXPECT_TRUE(weapons->Shooting()) << "while Fire is still held";
    frames(30);  // the view eases into the turn made up to the edge
    const float still = yaw();
    Finger(SDL_FINGERMOTION, 9, kW + 40.0f, 260);  // what the phone still reports out there
    Finger(SDL_FINGERUP, 9, kW + 40.0f, 260);
    Finger(SDL_FINGERUP, 7, 50, kH + 20.0f);
    frames(10);
    EXPECT_NEAR(yaw(), still, 0.5f) << "a finger gone off the edge turns nothing more";
    EXPECT_EQ(ctx->input().Touches().size(), 1u) << "only Fire's finger is left";

    Finger(SDL_FINGERUP, 11, fire.x, fire.y);
    frames(3);
    EXPECT_FALSE(weapons->Shooting());
}

// The player's look speed and inverted look act on the real look area's drags.
TEST(Touch, TheLookSpeedScalesTheTurnOfADragAndInvertedLookTurnsTheWayUp) {
    std::unique_ptr<bs::Context> ctx;
    ASSERT_NO_FATAL_FAILURE(OpenGameplay(ctx));
    bs::GameObject* body = PlayerController::GetPlayerController(*ctx)->CharacterObject();
    CameraController& look = *CameraController::staticReference(*ctx).Get();
    // A drag of 60 px to the right and 30 px up; what the yaw and the pitch turned by.
    auto drag = [&] {
        const float yaw = PlayerMath::EulerAngles(body->transform().Rotation()).y;
        const float pitch = look.verticalLookCamera;
        Finger(SDL_FINGERDOWN, 21, 700, 300);
        for (int i = 1; i <= 6; ++i) {
            Finger(SDL_FINGERMOTION, 21, 700 + 10.0f * static_cast<float>(i), 300 - 5.0f * static_cast<float>(i));
            ctx->Frame(1.0f / 60.0f);
        }
        Finger(SDL_FINGERUP, 21, 760, 270);
        ctx->RunFor(1.0);
        return glm::vec2(PlayerMath::EulerAngles(body->transform().Rotation()).y - yaw,
                         look.verticalLookCamera - pitch);
    };
    const glm::vec2 usual = drag();
    ASSERT_GT(usual.x, 5.0f);
    ASSERT_GT(std::abs(usual.y), 1.0f);
    PlayerSettings::Of(*ctx).lookSpeed = 200;
    const glm::vec2 fast = drag();
    EXPECT_NEAR(fast.x, 2 * usual.x, 0.1f * usual.x);
    PlayerSettings::Of(*ctx).lookSpeed = 100;
    PlayerSettings::Of(*ctx).invertLook = true;
    const glm::vec2 inverted = drag();
    EXPECT_NEAR(inverted.x, usual.x, 0.1f * usual.x) << "sideways as before";
    EXPECT_NEAR(inverted.y, -usual.y, 0.1f * std::abs(usual.y)) << "up and down the other way";
}
