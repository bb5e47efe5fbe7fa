/*
 * Builds Bullet shapes from collider descriptions and converts poses and rotations between glm and
 * Bullet. MakeShape works the world scale into the dimensions, so the shapes need no scaling
 * afterwards, and it returns an offset for a shape whose centre is not the described point. Sizes
 * are kept above a small minimum, so flat or zero-sized descriptions still give a usable shape.
 */
#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"
#include "platform/physics/BulletWorld.h"

namespace bs::physics {

namespace {

// Bullet keeps a margin inside box extents; tiny boxes (a puddle growing from
// nothing) need a smaller one, and zero extents are not allowed at all.
constexpr float kMinExtent = 1e-4f;
constexpr float kBoxMargin = 0.04f;
constexpr float kPlaneHalfThickness = 0.05f;

// The margin follows the thinnest side: half extents of 0.5 give the full 0.04, while a thinnest
// half extent of 0.01 gives 0.002.
std::unique_ptr<btCollisionShape> Box(const btVector3& half) {
    btVector3 h(std::max(half.x(), kMinExtent), std::max(half.y(), kMinExtent),
                std::max(half.z(), kMinExtent));
    auto box = std::make_unique<btBoxShape>(h);
    box->setMargin(std::min(kBoxMargin, std::min({h.x(), h.y(), h.z()}) * 0.2f));
    return box;
}

std::unique_ptr<btCollisionShape> Capsule(int axis, float radius, float cylinder) {
    switch (axis) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(radius, cylinder);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        default:
            return std::make_unique<btCapsuleShape>(radius, cylinder);
    }
}

// One missing extent is enough to make the plane endless.
bool IsInfinitePlane(const ShapeDesc& d) {
    return d.kind == ShapeDesc::Kind::Plane && (d.size.x <= 0 || d.size.z <= 0);
}

}  // namespace

BuiltShape MakeShape(const ShapeDesc& d, const glm::vec3& worldScale) {
    // Mirrored objects have negative scale; only its size matters here.
    const glm::vec3 s = glm::abs(worldScale);
    BuiltShape out;
    switch (d.kind) {
        case ShapeDesc::Kind::Box:
            out.shape = Box(ToBullet(glm::abs(d.size) * s * 0.5f));
            break;
        case ShapeDesc::Kind::Sphere:
            out.shape = std::make_unique<btSphereShape>(
                std::max(std::abs(d.radius) * std::max({s.x, s.y, s.z}), kMinExtent));
            break;
        case ShapeDesc::Kind::Capsule: {
            const int axis = std::clamp(d.axis, 0, 2);
            // The radius follows the larger scale across the axis: for axis 1 (y) these are z and
            // x.
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float radius = std::max(std::abs(d.radius) * across, kMinExtent);
            // Bullet wants the length between the cap centres: height 2 with radius 0.5 leaves 1.
            // A height below the diameter gives 0, which is a sphere.
            const float cylinder = std::max(std::abs(d.height) * s[axis] - 2 * radius, 0.0f);
            out.shape = Capsule(axis, radius, cylinder);
            break;
        }
        case ShapeDesc::Kind::Plane:
            if (IsInfinitePlane(d)) {
                out.shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
            } else {
                out.shape = Box(btVector3(d.size.x * s.x * 0.5f, kPlaneHalfThickness, d.size.z * s.z * 0.5f));
                // Lowers the slab by half its thickness so that its top face, not its middle, lies
                // on the plane.
                out.offset = btVector3(0, -kPlaneHalfThickness, 0);
            }
            break;
    }
    return out;
}

btTransform ToBullet(const glm::vec3& position, const glm::quat& rotation) {
    // Bullet takes w last, while glm's constructor takes it first.
    return btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w), ToBullet(position));
}

glm::quat ToGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

uint64_t PoseSignature(const Transform& t) { return t.ChangeStamp(); }

}  // namespace bs::physics
