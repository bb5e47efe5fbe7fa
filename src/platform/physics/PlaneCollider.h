#pragma once

#include <glm/glm.hpp>

#include "platform/physics/Collider.h"

namespace bs {

// A ground surface through center, facing the object's up axis. With a size
// of zero it is an infinite plane (always static); with a size it is a thin
// slab of that x and z extent just below the surface, which a rigid body may carry.
class PlaneCollider : public Collider {
public:
    glm::vec2 size{0.0f};

    ShapeDesc Shape() const override;

protected:
    bool CanJoinRigidbody() const override { return size.x > 0 && size.y > 0; }
};

}  // namespace bs
