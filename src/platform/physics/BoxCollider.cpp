/*
 * Registers the fields for the component system, adding size to the shared collider ones, and
 * describes the box's shape.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/engine/ComponentRegistry.h"

namespace bs {

BS_COMPONENT(BoxCollider, [](TypeBuilder<BoxCollider>& t) {
    DescribeColliderFields(t);
    t.Field("size", &BoxCollider::size);
});

ShapeDesc BoxCollider::Shape() const {
    return ShapeDesc::Box(center, size);
}

}  // namespace bs
