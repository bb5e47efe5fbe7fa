/*
 * Moves a character through its context's physics world and keeps the touch flags and velocity of
 * the latest move for later queries.
 */
#include "platform/physics/CharacterController.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/physics/BulletWorld.h"

namespace bs {

BS_COMPONENT(CharacterController, [](TypeBuilder<CharacterController>& t) {
    // center is inherited, so its member pointer has Collider's type until the cast.
    t.Field("center", static_cast<glm::vec3 CharacterController::*>(&CharacterController::center))
        .Field("radius", &CharacterController::radius)
        .Field("height", &CharacterController::height)
        .Field("stepOffset", &CharacterController::stepOffset)
        .Field("slopeLimit", &CharacterController::slopeLimit);
});

ShapeDesc CharacterController::Shape() const {
    return ShapeDesc::Capsule(center, radius, height, 1);
}

CollisionFlags CharacterController::Move(const glm::vec3& displacement) {
    // A disabled controller returns None but keeps the flags and velocity of its last move.
    if (!IsActiveAndEnabled()) return CollisionFlags::None;
    const glm::vec3 before = transform().Position();
    if (PhysicsWorld* world = PhysicsWorld::Of(Ctx())) {
        flags_ = world->Impl().MoveCharacter(*this, displacement);
    } else {
        // Without physics nothing is in the way.
        transform().SetPosition(before + displacement);
        flags_ = CollisionFlags::None;
    }
    const float dt = Ctx().time().DeltaTime();
    // Uses the distance really covered, not the one asked for: 0.05 units in 0.02 s gives 2.5. A
    // zero time step gives zero velocity.
    velocity_ = dt > 0 ? (transform().Position() - before) / dt : glm::vec3(0.0f);
    return flags_;
}

}  // namespace bs
