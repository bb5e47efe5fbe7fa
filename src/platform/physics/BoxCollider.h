/*
 * Box collider whose size holds full edge lengths, not half extents.
 */
#pragma once

#include "platform/physics/Collider.h"

namespace bs {

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.0f};

    ShapeDesc Shape() const override;
};

}  // namespace bs
