#include "disasters/CameraShake.h"

#include <glm/geometric.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(CameraShake, [](bs::TypeBuilder<CameraShake>& t) {
    t.Field("camTransform", &CameraShake::camTransform)
        .Field("shakeDuration", &CameraShake::shakeDuration)
        .Field("shakeAmount", &CameraShake::shakeAmount)
        .Field("decreaseFactor", &CameraShake::decreaseFactor);
});

namespace {
glm::vec3 InsideUnitSphere(bs::Random& random) {
    for (;;) {
        glm::vec3 p(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}
}  // namespace

void CameraShake::OnCreate() {
    if (camTransform.Missing()) camTransform = &object();
}

void CameraShake::OnFrame() {
    if (shakeDuration > 0) {
        if (bs::GameObject* target = camTransform.Get()) {
            bs::Transform& t = target->transform();
            t.SetLocalPosition(t.LocalPosition() + InsideUnitSphere(Ctx().random()) * shakeAmount);
        }
        shakeDuration -= Ctx().time().DeltaTime() * decreaseFactor;
        return;
    }
    shakeDuration = 0;
    Ctx().Destroy(this);
}
