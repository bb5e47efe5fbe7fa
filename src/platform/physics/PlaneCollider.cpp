/*
 * Registers the plane collider's fields and turns its current center and size into a plane shape
 * description.
 */
#include "platform/physics/PlaneCollider.h"

#include "platform/engine/ComponentRegistry.h"

namespace bs {

BS_COMPONENT(PlaneCollider, [](TypeBuilder<PlaneCollider>& t) {
    DescribeColliderFields(t);
    t.Field("size", &PlaneCollider::size);
});

ShapeDesc PlaneCollider::Shape() const {
    return ShapeDesc::Plane(center, size);
}

}  // namespace bs
