/*
 * Each frame adds a fresh random offset to the target's local position and runs the timer down,
 * then destroys the component once the timer reaches zero. Offsets build on the position found
 * that frame, so several shakes can act on one target.
 */
#include "disasters/CameraShake.h"

#include "disasters/RandomPoint.h"

#include <glm/geometric.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(CameraShake, [](bs::TypeBuilder<CameraShake>& t) {
    t.Field("camTransform", &CameraShake::camTransform)
        .Field("shakeDuration", &CameraShake::shakeDuration)
        .Field("shakeAmount", &CameraShake::shakeAmount)
        .Field("decreaseFactor", &CameraShake::decreaseFactor);
});

void CameraShake::OnCreate() {
    if (camTransform.Missing()) camTransform = &object();
}

void CameraShake::OnFrame() {
    if (shakeDuration > 0) {
        if (bs::GameObject* target = camTransform.Get()) {
            bs::Transform& t = target->transform();
            t.SetLocalPosition(t.LocalPosition() + RandomPoint::InsideUnitSphere(Ctx().random()) * shakeAmount);
        }
        // With decreaseFactor at 2, a shakeDuration of 2 is used up in about one second.
        shakeDuration -= Ctx().time().DeltaTime() * decreaseFactor;
        return;
    }
    shakeDuration = 0;
    Ctx().Destroy(this);
}
