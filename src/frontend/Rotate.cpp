/*
 * Adds a small turn to the object's rotation on every frame, scaled by frame time. With axis (0,
 * 1, 0) and speed 8 that is 8 degrees a second.
 */
#include "frontend/Rotate.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(Rotate, [](bs::TypeBuilder<Rotate>& t) {
    t.Field("axis", &Rotate::axis).Field("speed", &Rotate::speed).Field("start", &Rotate::start);
});

void Rotate::OnFrame() {
    if (!start) return;
    glm::vec3 degrees = axis * speed * Ctx().time().DeltaTime();
    // Multiplying from the left applies the turn about the world axes.
    transform().SetRotation(glm::quat(glm::radians(degrees)) * transform().Rotation());
}
