/*
 * Places four letters on a dial by their heading relative to the view's yaw. LookYaw picks the
 * source of that yaw and Place turns each difference into a point on a circle of the given radius.
 */
#include "player/Compass.h"

#include <cmath>

#include <glm/trigonometric.hpp>

#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/UIRect.h"
#include "player/CameraController.h"
#include "player/EulerAngles.h"

BS_COMPONENT(Compass, [](bs::TypeBuilder<Compass>& t) { t.Field("radius", &Compass::radius); });

namespace {
struct Letter {
    // Also the name of the object that Place looks up for this letter.
    const char* name;
    float heading;
};
constexpr Letter kLetters[] = {{"N", 0}, {"E", 90}, {"S", 180}, {"W", 270}};
}  // namespace

// Tries the first-person camera, then the orbit camera if third view is on, then the body; with
// none of them the dial reads as facing north.
float Compass::LookYaw(bs::Context& ctx) {
    if (const bs::Camera* cam = CameraController::currentCamera(ctx).Get())
        return PlayerMath::EulerAngles(cam->transform().Rotation()).y;
    const CameraController* look = CameraController::staticReference(ctx).Get();
    if (look && look->thirdViewMode)
        if (const bs::Camera* orbit = look->thirdViewCamera.Get())
            return PlayerMath::EulerAngles(orbit->transform().Rotation()).y;
    if (const bs::GameObject* body = look ? look->playerBody.Get() : nullptr)
        return PlayerMath::EulerAngles(body->transform().Rotation()).y;
    return 0;
}

void Compass::Place() {
    const float yaw = LookYaw(Ctx());
    for (const Letter& l : kLetters) {
        bs::GameObject* letter = object().Find(l.name);
        auto* rect = letter ? letter->GetComponent<bs::UIRect>() : nullptr;
        if (!rect) continue;
        // Clockwise from the top: what lies to the player's right shows on the dial's right.
        const float a = glm::radians(l.heading - yaw);
        // Sine gives x and cosine y, so angle 0 is the top. Facing east, yaw 90, puts E at the top
        // and N at -90 degrees, on the left.
        rect->anchoredPosition = glm::vec2(std::sin(a), std::cos(a)) * radius;
    }
}
