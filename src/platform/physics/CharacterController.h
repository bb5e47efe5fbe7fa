#pragma once
// A capsule that code moves: Move() slides along what it hits, climbs onto
// ledges up to stepOffset high and reports whether it stands on something.
// The capsule always stays upright. It blocks rigid bodies and casts and
// touches triggers like any other collider.
//
// For a teleport, disable it, set the transform, and enable it again: the
// capsule starts exactly where the transform is.

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/physics/Collider.h"

namespace bs {

// Where the capsule touched something during the last Move.
enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool Any(CollisionFlags flags, CollisionFlags mask) {
    return (static_cast<uint8_t>(flags) & static_cast<uint8_t>(mask)) != 0;
}

class CharacterController : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;  // degrees; steeper ground is slid down, not stood on

    // Moves by a displacement in world units, collision-aware. Does nothing
    // while the controller is disabled.
    CollisionFlags Move(const glm::vec3& displacement);
    bool IsGrounded() const { return Any(flags_, CollisionFlags::Below); }
    CollisionFlags Flags() const { return flags_; }
    // The distance the last Move covered, per second of the current time step.
    glm::vec3 Velocity() const { return velocity_; }

    ShapeDesc Shape() const override;

protected:
    bool CanJoinRigidbody() const override { return false; }

private:
    CollisionFlags flags_ = CollisionFlags::None;
    glm::vec3 velocity_{0.0f};
};

}  // namespace bs
