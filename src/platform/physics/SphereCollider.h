#pragma once

#include "platform/physics/Collider.h"

namespace bs {

// The largest axis of the world scale scales the radius.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    ShapeDesc Shape() const override;
};

}  // namespace bs
