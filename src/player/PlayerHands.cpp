#include "player/PlayerHands.h"

#include <algorithm>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "player/CameraController.h"
#include "player/EulerAngles.h"
#include "player/HandBob.h"

BS_COMPONENT(PlayerHands, [](bs::TypeBuilder<PlayerHands>& t) { t.Field("speed", &PlayerHands::speed); });

namespace {
constexpr float kMaxLean = 3.0f;
}

void PlayerHands::OnStart() {
    object().AddComponent<HandBob>();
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
