/*
 * Offers a capsule's fields to scene and template data and packs their current values into the
 * ShapeDesc that describes its volume.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/engine/ComponentRegistry.h"

namespace bs {

BS_COMPONENT(CapsuleCollider, [](TypeBuilder<CapsuleCollider>& t) {
    DescribeColliderFields(t);
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
});

ShapeDesc CapsuleCollider::Shape() const {
    return ShapeDesc::Capsule(center, radius, height, direction);
}

}  // namespace bs
