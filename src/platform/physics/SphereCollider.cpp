/*
 * Registers the sphere's radius after the shared collider fields and describes its shape from
 * center and radius as stored.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/engine/ComponentRegistry.h"

namespace bs {

BS_COMPONENT(SphereCollider, [](TypeBuilder<SphereCollider>& t) {
    DescribeColliderFields(t);
    t.Field("radius", &SphereCollider::radius);
});

ShapeDesc SphereCollider::Shape() const {
    return ShapeDesc::Sphere(center, radius);
}

}  // namespace bs
