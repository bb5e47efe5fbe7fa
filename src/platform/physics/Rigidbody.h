#pragma once
// Lets the physics world move an object: dynamic bodies fall and collide and
// write their pose back to the transform every physics step; kinematic ones
// follow their transform and push dynamic bodies out of the way. Every field
// may be changed at any time; the change applies from the next physics step
// (or at once through the methods below).

#include <glm/glm.hpp>

#include "platform/engine/Component.h"

namespace bs {

class Rigidbody : public Component {
public:
    float mass = 1.0f;
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0.0f;          // fraction of linear speed lost per second
    float angularDrag = 0.05f;  // fraction of spin lost per second
    bool freezeRotation = false;

    void OnEnable() override;
    void OnDisable() override;

    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    glm::vec3 AngularVelocity() const;  // radians per second
    void SetAngularVelocity(const glm::vec3& velocity);
    // A force in newtons over the next physics step.
    void AddForce(const glm::vec3& force);
    // An instant change of momentum.
    void AddImpulse(const glm::vec3& impulse);
    // Resting bodies sleep until something touches or moves them.
    bool IsSleeping() const;
    void WakeUp();
};

}  // namespace bs
