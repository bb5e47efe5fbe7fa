/*
 * Registers a collider with its context's physics world while it is enabled, and searches up the
 * object tree for its rigid body.
 */
#include "platform/physics/Collider.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/BulletWorld.h"

namespace bs {

void Collider::OnEnable() {
    // Without a world nothing is registered; AddPhysicsWorld picks up enabled colliders later.
    if (PhysicsWorld* world = PhysicsWorld::Of(Ctx())) world->Impl().Track(*this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Of(Ctx())) world->Impl().Untrack(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!CanJoinRigidbody()) return nullptr;
    for (const GameObject* o = &object(); o; o = o->Parent())
        for (const auto& c : o->Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->IsActiveAndEnabled()) return rb;
    return nullptr;
}

}  // namespace bs
