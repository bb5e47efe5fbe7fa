#pragma once
// The base of every collision volume. A collider belongs to the nearest enabled
// Rigidbody on its object or a parent and moves with it; without one it is
// static and follows its transform whenever code moves it. The object's world
// scale applies to the volume.

#include <glm/glm.hpp>

#include "platform/engine/Component.h"

namespace bs {

class GameObject;
class Rigidbody;
template <class C>
class TypeBuilder;

// The volume a collider describes, in its object's local space before scaling.
// The physics world rebuilds a collider whenever this changes.
struct ShapeDesc {
    enum class Kind { Box, Sphere, Capsule, Plane };
    Kind kind = Kind::Box;
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};  // box: full size; plane: x and z extent (0 = infinite)
    float radius = 0.5f;
    float height = 2.0f;  // capsule: end to end, caps included
    int axis = 1;         // capsule: 0 = x, 1 = y, 2 = z
    bool operator==(const ShapeDesc&) const = default;

    static ShapeDesc Box(const glm::vec3& center, const glm::vec3& size) {
        return {Kind::Box, center, size, 0.0f, 0.0f, 1};
    }
    static ShapeDesc Sphere(const glm::vec3& center, float radius) {
        return {Kind::Sphere, center, glm::vec3(0.0f), radius, 0.0f, 1};
    }
    static ShapeDesc Capsule(const glm::vec3& center, float radius, float height, int axis) {
        return {Kind::Capsule, center, glm::vec3(0.0f), radius, height, axis};
    }
    static ShapeDesc Plane(const glm::vec3& center, const glm::vec2& size) {
        return {Kind::Plane, center, glm::vec3(size.x, 0.0f, size.y), 0.0f, 0.0f, 1};
    }
};

class Collider : public Component {
public:
    // Reports overlaps through OnTriggerEnter instead of blocking.
    bool isTrigger = false;
    glm::vec3 center{0.0f};

    void OnEnable() override;
    void OnDisable() override;

    virtual ShapeDesc Shape() const = 0;
    // The rigid body this collider moves with, or nullptr when it is static.
    Rigidbody* attachedRigidbody() const;

protected:
    // False for volumes that never move with a rigid body.
    virtual bool CanJoinRigidbody() const { return true; }
};

// The fields every collider type offers to scene and template data.
template <class T>
void DescribeColliderFields(TypeBuilder<T>& t) {
    t.Field("isTrigger", static_cast<bool T::*>(&T::isTrigger));
    t.Field("center", static_cast<glm::vec3 T::*>(&T::center));
}

// What OnCollisionEnter learns about the other side of a new contact. The
// pointers are valid during the callback only.
struct Collision {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the other collider's rigid body, if any
    GameObject* gameObject = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // points from the other collider towards this one
};

}  // namespace bs
