#include "bots/BotHands.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "platform/engine/Camera.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UIRect.h"
#include "player/CameraController.h"
#include "player/EulerAngles.h"

void BotHands::BeginFrame() {
    if (jumpHeld_) {
        ctx_.input().SetButton("Jump", false);
        jumpHeld_ = false;
    }
    if (!tapping_) return;
    if (!released_) {  // the interface saw the press: let go over the same point
        ctx_.input().TouchUp(kTapFinger, tapAt_);
        released_ = true;
    } else {
        tapping_ = false;
    }
}

void BotHands::Move(glm::vec2 axes) {
    ctx_.input().SetAxis("Horizontal", std::clamp(axes.x, -1.0f, 1.0f));
    ctx_.input().SetAxis("Vertical", std::clamp(axes.y, -1.0f, 1.0f));
}

void BotHands::Jump() {
    ctx_.input().SetButton("Jump", true);
    jumpHeld_ = true;
}

bool BotHands::Tap(bs::GameObject* widget) {
    if (tapping_ || !widget || !widget->ActiveInHierarchy()) return false;
    auto* rect = widget->GetComponent<bs::UIRect>();
    if (!rect) return false;
    const glm::vec2 at = rect->ScreenCenter();
    const bs::Screen& screen = ctx_.screen();
    if (at.x < 0 || at.y < 0 || at.x > static_cast<float>(screen.width) ||
        at.y > static_cast<float>(screen.height))
        return false;
    tapAt_ = at;
    ctx_.input().TouchDown(kTapFinger, at);
    tapping_ = true;
    released_ = false;
    return true;
}

namespace {
float WrapDegrees(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0) a += 360.0f;
    return a - 180.0f;
}
}  // namespace

float BotHands::TurnView(float yaw) {
    CameraController* look = CameraController::staticReference(ctx_).Get();
    bs::Camera* orbit = look ? look->thirdViewCamera.Get() : nullptr;
    if (!look || !orbit) return 180.0f;
    const float left = WrapDegrees(yaw - PlayerMath::EulerAngles(orbit->transform().Rotation()).y);
    // Held, a drag turns the view by deltaX / k * 30 degrees a second: what is left goes in a
    // quarter of a second, at most half a turn a second.
    const float k = look->maximumSensibility / look->sensibility;
    look->OnDrag(glm::vec2(std::clamp(left / (30.0f * 0.25f), -6.0f, 6.0f) * k, 0.0f));
    return std::fabs(left);
}

float BotHands::LookTowards(float yaw, float pitch) {
    CameraController* look = CameraController::staticReference(ctx_).Get();
    bs::GameObject* body = look ? look->playerBody.Get() : nullptr;
    if (!look || !body) return 180.0f;
    // A drag turns the body from where it faces now, and tilts the camera from where it
    // was last tilted: both are what the player sees on screen.
    const float k = look->maximumSensibility / look->sensibility;
    const float yawLeft = WrapDegrees(yaw - PlayerMath::EulerAngles(body->transform().Rotation()).y);
    const float pitchLeft = std::clamp(pitch, -85.0f, 85.0f) - look->verticalLookCamera;
    if (std::fabs(yawLeft) > 0.05f || std::fabs(pitchLeft) > 0.05f)
        look->OnDrag(glm::vec2(yawLeft * k, -pitchLeft * k));
    // What remains to be seen: the camera eases towards the target over a few steps.
    bs::Camera* camera = CameraController::currentCamera(ctx_).Get();
    if (!camera) return 180.0f;
    const glm::vec3 e = PlayerMath::EulerAngles(camera->transform().Rotation());
    return std::max(std::fabs(WrapDegrees(yaw - e.y)), std::fabs(WrapDegrees(pitch - e.x)));
}
