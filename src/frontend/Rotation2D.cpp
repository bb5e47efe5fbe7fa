/*
 * Turns the object's offset from the target by a fixed angle on each physics step, so a moving
 * target is followed. Without a target nothing moves.
 */
#include "frontend/Rotation2D.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/ComponentRegistry.h"

BS_COMPONENT(Rotation2D, [](bs::TypeBuilder<Rotation2D>& t) {
    t.Field("speed", &Rotation2D::speed)
        .Field("target", &Rotation2D::target)
        .Field("radius", &Rotation2D::radius);
});

void Rotation2D::OnPhysicsStep() {
    bs::GameObject* center = target.Get();
    if (!center) return;
    glm::vec3 c = center->transform().Position();
    glm::quat turn = glm::angleAxis(glm::radians(speed), glm::vec3(0, 0, 1));
    // With speed 90, an offset of (2, 0, 0) becomes (0, 2, 0), the same distance away.
    transform().SetPosition(c + turn * (transform().Position() - c));
    transform().SetRotation(glm::quat(1, 0, 0, 0));
}
