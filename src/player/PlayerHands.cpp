#include "player/PlayerHands.h"

#include <algorithm>

#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UIRect.h"
#include "player/CameraController.h"
#include "player/EulerAngles.h"
#include "player/HandBob.h"

BS_COMPONENT(PlayerHands, [](bs::TypeBuilder<PlayerHands>& t) { t.Field("speed", &PlayerHands::speed); });

namespace {
constexpr float kMaxLean = 3.0f;
constexpr const char* kFireButton = "PlayerHUD/FireButton";
// The grip's place on screen: across the Fire button from its left edge (in its widths), below the
// screen's bottom edge (in screen heights), so that only the gun's top shows, in the strip under the
// button that no control takes at any screen shape; and how far in front of the eye it is held.
constexpr float kGripAcrossFire = 1.0f;
constexpr float kGripBelowFire = 0.135f;
constexpr float kGripDepth = 0.75f;
constexpr const char* kHeldWeapon = "HeldWeapon";
}  // namespace

void PlayerHands::OnStart() {
    object().AddComponent<HandBob>();
    if (bs::GameObject* fire = Ctx().Find(kFireButton)) fireButton_ = fire->GetComponent<bs::UIRect>();
}

void PlayerHands::Keep(bs::GameObject* palm) {
    palm_ = palm;
}

bs::GameObject* PlayerHands::HeldWeapon() const {
    const bs::GameObject* palm = palm_.Get();
    return palm ? palm->Find(kHeldWeapon) : nullptr;
}

void PlayerHands::OnLateFrame() {
    bs::GameObject* palm = palm_.Get();
    bs::UIRect* fire = fireButton_.Get();
    bs::Transform* eye = transform().Parent();
    const bs::Screen& screen = Ctx().screen();
    if (!palm || !fire || !eye || screen.width <= 0 || screen.height <= 0) return;
    const bs::Camera* camera = eye->Object().GetComponent<bs::Camera>();
    if (!camera) return;
    // The controls move with the screen's shape and safe area; the gun follows them.
    const bs::Rect button = fire->ScreenRect();
    const glm::vec3 grip{(button.min.x + kGripAcrossFire * button.size.x) / static_cast<float>(screen.width),
                         button.min.y / static_cast<float>(screen.height) - kGripBelowFire, kGripDepth};
    const glm::vec3 target = eye->InverseTransformPoint(camera->ViewportToWorldPoint(grip));
    const glm::vec3 at = eye->InverseTransformPoint(palm->transform().Position());
    transform().SetLocalPosition(transform().LocalPosition() + target - at);
}

void PlayerHands::OnPhysicsStep() {
    if (Ctx().input().GetAxis("Vertical") != 0.0f) return;
    const CameraController* look = CameraController::staticReference(Ctx()).Get();
    const float deltaX = look ? look->deltaX : 0.0f;
    const float yaw = PlayerMath::EulerAngles(transform().LocalRotation()).y;
    currentPos = PlayerMath::Euler({0.0f, yaw, 0.0f});
    const glm::quat target =
        PlayerMath::Euler({0.0f, std::clamp(-(deltaX * speed), -kMaxLean, kMaxLean), 0.0f});
    newPos = PlayerMath::Lerp(currentPos, target, 0.2f);
    transform().SetLocalRotation(newPos);
}
