/*
 * Forwards steps, casts and settings to the BulletWorld it owns, converting between glm and Bullet
 * vectors where needed. Rays and sphere casts share one Cast: a null shape means a ray, and the
 * last argument chooses between one hit and all of them. AddPhysicsWorld creates the world for a
 * context and registers what is already enabled there.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include "platform/engine/Context.h"
#include "platform/physics/BulletWorld.h"

namespace bs {

GameObject* RaycastHit::object() const {
    Collider* c = collider.Get();
    return c ? &c->object() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider.Get();
    // Looked up at the time of this call, not of the cast, so enabling or disabling a body in
    // between changes the answer.
    return c ? c->attachedRigidbody() : nullptr;
}

PhysicsWorld::PhysicsWorld(Context& ctx) : impl_(std::make_unique<physics::BulletWorld>(ctx)) {}

// Defined here because the header only forward-declares BulletWorld, and unique_ptr needs the
// complete type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Of(const Context& ctx) {
    return ctx.GetSystem<PhysicsWorld>();
}

void PhysicsWorld::PhysicsStep(float dt) {
    impl_->Step(dt);
}

void PhysicsWorld::ObjectFreed(GameObject& object) {
    impl_->Forget(object);
}

glm::vec3 PhysicsWorld::Gravity() const {
    return physics::ToGlm(impl_->World().getGravity());
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    impl_->World().setGravity(physics::ToBullet(gravity));
}

void PhysicsWorld::SyncTransforms() {
    impl_->Sync();
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                           float maxDistance, int layerMask, QueryTriggers triggers) {
    auto hits = impl_->Cast(nullptr, origin, direction, maxDistance, {layerMask, triggers}, false);
    // On a miss the caller's hit keeps its old contents.
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 float maxDistance, int layerMask, QueryTriggers triggers) {
    return impl_->Cast(nullptr, origin, direction, maxDistance, {layerMask, triggers}, true);
}

bool PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                              RaycastHit& hit, float maxDistance, int layerMask, QueryTriggers triggers) {
    // A zero or negative radius becomes 0.0001, so the sphere always has a positive size.
    const btSphereShape sphere(std::max(radius, 1e-4f));
    auto hits = impl_->Cast(&sphere, origin, direction, maxDistance, {layerMask, triggers}, false);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const glm::vec3& origin, float radius,
                                                    const glm::vec3& direction, float maxDistance,
                                                    int layerMask, QueryTriggers triggers) {
    const btSphereShape sphere(std::max(radius, 1e-4f));
    return impl_->Cast(&sphere, origin, direction, maxDistance, {layerMask, triggers}, true);
}

PhysicsWorld& AddPhysicsWorld(Context& ctx) {
    // A second call returns the same world and registers nothing again.
    if (PhysicsWorld* existing = PhysicsWorld::Of(ctx)) return *existing;
    PhysicsWorld& world = *ctx.AddSystem<PhysicsWorld>(ctx);
    // Colliders enabled before now found no world in OnEnable, so they are registered here.
    for (const auto& object : ctx.Objects()) {
        for (const auto& component : object->Components()) {
            // Skipped colliders register themselves through OnEnable once they are enabled.
            if (!component->IsActiveAndEnabled()) continue;
            if (auto* c = dynamic_cast<Collider*>(component.get())) world.Impl().Track(*c);
            if (auto* rb = dynamic_cast<Rigidbody*>(component.get())) world.Impl().Track(*rb);
        }
    }
    return world;
}

}  // namespace bs
