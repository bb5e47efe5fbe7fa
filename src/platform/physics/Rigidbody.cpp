/*
 * Registers the component's fields and passes its calls on to the Bullet body that the physics
 * world holds for it. The world tracks the component from enabling to disabling. Getters return
 * zero or false when there is no body, and velocities, forces and impulses are dropped unless the
 * body is dynamic.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/physics/BulletWorld.h"

namespace bs {

BS_COMPONENT(Rigidbody, [](TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("freezeRotation", &Rigidbody::freezeRotation);
});

namespace {

// The Bullet body, up to date with the component's fields; nullptr without a world.
btRigidBody* BodyOf(const Rigidbody& rb) {
    PhysicsWorld* world = PhysicsWorld::Of(rb.Ctx());
    return world && rb.IsActiveAndEnabled() ? world->Impl().ReadyBody(rb) : nullptr;
}

// Velocities and forces only mean something to a dynamic body.
btRigidBody* DynamicBodyOf(const Rigidbody& rb) {
    btRigidBody* body = BodyOf(rb);
    if (!body || body->isStaticOrKinematicObject()) return nullptr;
    // Bullet does not move sleeping bodies, so without this a velocity or force given to one would
    // have no effect until something else woke it.
    body->activate(true);
    return body;
}

}  // namespace

void Rigidbody::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Of(Ctx())) world->Impl().Track(*this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Of(Ctx())) world->Impl().Untrack(*this);
}

glm::vec3 Rigidbody::Velocity() const {
    const btRigidBody* body = BodyOf(*this);
    return body ? physics::ToGlm(body->getLinearVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    if (btRigidBody* body = DynamicBodyOf(*this)) body->setLinearVelocity(physics::ToBullet(velocity));
}

glm::vec3 Rigidbody::AngularVelocity() const {
    const btRigidBody* body = BodyOf(*this);
    return body ? physics::ToGlm(body->getAngularVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
    if (btRigidBody* body = DynamicBodyOf(*this)) body->setAngularVelocity(physics::ToBullet(velocity));
}

void Rigidbody::AddForce(const glm::vec3& force) {
    // Acts through the centre of mass and so adds no spin; several forces add up until the next
    // step.
    if (btRigidBody* body = DynamicBodyOf(*this)) body->applyCentralForce(physics::ToBullet(force));
}

void Rigidbody::AddImpulse(const glm::vec3& impulse) {
    // Velocity changes at once by impulse / mass: an impulse of 10 on a mass of 2 adds 5.
    if (btRigidBody* body = DynamicBodyOf(*this)) body->applyCentralImpulse(physics::ToBullet(impulse));
}

bool Rigidbody::IsSleeping() const {
    const btRigidBody* body = BodyOf(*this);
    return body && body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    // Works on any body, not just a dynamic one: true forces activation of static and kinematic
    // bodies too.
    if (btRigidBody* body = BodyOf(*this)) body->activate(true);
}

}  // namespace bs
