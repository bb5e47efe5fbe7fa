#pragma once
// The physics of one client context, on Bullet. The context steps it once per
// fixed step, right after the components' physics-step callbacks: it reads
// the transforms that code moved, simulates, writes the poses of dynamic
// bodies back and raises "on contact" callbacks.
//
// Contacts: a trigger pairs with every collider (with another trigger only
// when one of them has a rigid body); two solid colliders pair when one is a
// dynamic body. Each contact is reported once when it begins, to the
// components of both objects (and of their rigid bodies' objects).
//
// Casts see the world as of the last physics step or the first cast of the
// frame; call SyncTransforms() to make a cast see objects moved since then.

#include <limits>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Handle.h"
#include "platform/engine/System.h"

namespace bs {

class Collider;
class Context;
class GameObject;
class Rigidbody;

namespace physics {
class BulletWorld;
}

enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Ref<Collider> collider;

    GameObject* object() const;
    Rigidbody* rigidbody() const;
};

class PhysicsWorld : public System {
public:
    static constexpr int kAllLayers = -1;
    static constexpr float kUnlimited = std::numeric_limits<float>::infinity();
    // Casts longer than this are cut to it.
    static constexpr float kMaxCastDistance = 10000.0f;

    explicit PhysicsWorld(Context& ctx);
    ~PhysicsWorld() override;

    // The world of a context, or nullptr when it has none.
    static PhysicsWorld* Of(const Context& ctx);

    void PhysicsStep(float dt) override;
    void ObjectFreed(GameObject& object) override;

    glm::vec3 Gravity() const;
    void SetGravity(const glm::vec3& gravity);
    void SyncTransforms();

    // Layer masks: bit n stands for layer n; -1 is every layer.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                 float maxDistance = kUnlimited, int layerMask = kAllLayers,
                 QueryTriggers triggers = QueryTriggers::Ignore);
    // Every collider along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                       float maxDistance = kUnlimited, int layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Ignore);
    // Colliders that already overlap the sphere at the origin are not reported.
    bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                    float maxDistance = kUnlimited, int layerMask = kAllLayers,
                    QueryTriggers triggers = QueryTriggers::Ignore);
    std::vector<RaycastHit> SphereCastAll(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                          float maxDistance = kUnlimited, int layerMask = kAllLayers,
                                          QueryTriggers triggers = QueryTriggers::Ignore);

    // The Bullet side, for the physics components' own sources.
    physics::BulletWorld& Impl() const { return *impl_; }

private:
    std::unique_ptr<physics::BulletWorld> impl_;
};

// Adds a physics world to the context (or returns the one it has) and takes in
// the colliders and rigid bodies that are already enabled.
PhysicsWorld& AddPhysicsWorld(Context& ctx);

}  // namespace bs
