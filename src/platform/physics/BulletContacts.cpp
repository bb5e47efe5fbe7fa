// New contacts after a step, raised as trigger-enter and collision-enter callbacks.

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/physics/BulletWorld.h"

namespace bs::physics {

namespace {

// The objects that hear about a contact of a collider: its own, and its rigid body's.
template <class Fn>
void ForEachListener(Collider& receiver, Fn&& fn) {
    GameObject& own = receiver.object();
    Rigidbody* rb = receiver.attachedRigidbody();
    // The body's object is a second target only if it differs from the collider's own, so no
    // component hears of one contact twice.
    GameObject* targets[2] = {&own, rb && &rb->object() != &own ? &rb->object() : nullptr};
    for (GameObject* target : targets) {
        if (!target || target->IsDestroying()) continue;
        // Callbacks may add or remove components: hold handles, not the list.
        std::vector<Ref<Component>> components;
        // Copies the list into handles before the first call; a component destroyed meanwhile
        // gives null and is skipped, and one added meanwhile is not called for this contact.
        components.reserve(target->Components().size());
        for (const auto& c : target->Components()) components.emplace_back(c.get());
        for (const Ref<Component>& ref : components)
            if (Component* c = ref.Get(); c && c->IsActiveAndEnabled() && !target->IsDestroying()) fn(*c);
    }
}

void SendTrigger(Collider& receiver, Collider& other) {
    ForEachListener(receiver, [&](Component& c) { c.OnTriggerEnter(other); });
}

// The collision describes the other side as the receiver sees it; its rigid body is null when the
// other collider has none attached.
void SendCollision(Collider& receiver, Collider& other, const glm::vec3& point, const glm::vec3& normal) {
    Collision collision;
    collision.collider = &other;
    collision.rigidbody = other.attachedRigidbody();
    collision.gameObject = &other.object();
    collision.point = point;
    collision.normal = normal;
    ForEachListener(receiver, [&](Component& c) { c.OnCollisionEnter(collision); });
}

}  // namespace

// Raises events only for pairs that touch now and did not after the previous step. A pair that
// parts for a step counts as new when it meets again.
void BulletWorld::ReportContacts() {
    found_.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            ColliderEntry* a = ColliderAt(m->getBody0(), p.m_index0);
            ColliderEntry* b = ColliderAt(m->getBody1(), p.m_index1);
            // A side is null when its collider cannot be told from the child index.
            if (!a || !b || a == b) continue;
            // Pairs are stored with the lower id first, so the key does not depend on Bullet's
            // order: ids 7 and 3 give {3, 7}. Swapping the sides also flips the normal, which thus
            // points from b towards a in both branches.
            if (a->id > b->id) {
                found_.push_back({{b->id, a->id}, b, a, p.getPositionWorldOnA(), -p.m_normalWorldOnB});
            } else {
                found_.push_back({{a->id, b->id}, a, b, p.getPositionWorldOnB(), p.m_normalWorldOnB});
            }
        }
    }
    // A pair can have several contact points. The stable sort puts them side by side in the order
    // found, and unique keeps the first, so each pair yields one touch.
    std::stable_sort(found_.begin(), found_.end(),
                     [](const Touch& x, const Touch& y) { return x.key < y.key; });
    found_.erase(std::unique(found_.begin(), found_.end(),
                             [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                 found_.end());

    std::vector<ContactEvent> events;
    for (const Touch& t : found_) {
        // The search needs touching_ sorted, which holds because it is filled from the sorted
        // found_ below.
        if (std::binary_search(touching_.begin(), touching_.end(), t.key)) continue;
        events.push_back({Ref<Collider>(t.a->owner), Ref<Collider>(t.b->owner),
                          t.a->kind == Kind::Trigger || t.b->kind == Kind::Trigger, ToGlm(t.point),
                          ToGlm(t.normalOnB)});
    }
    // The pairs are remembered before the callbacks run, so nothing a callback does can alter this
    // record of the step.
    touching_.clear();
    for (const Touch& t : found_) touching_.push_back(t.key);
    // Entries may change under the callbacks; the events hold handles only.
    for (const ContactEvent& e : events) Deliver(e);
}

void BulletWorld::Deliver(const ContactEvent& e) {
    Collider* a = e.a.Get();
    Collider* b = e.b.Get();
    // An earlier callback of the same step may have destroyed either collider; the event is then
    // dropped.
    if (!a || !b) return;
    if (e.trigger) {
        SendTrigger(*a, *b);
        SendTrigger(*b, *a);
    } else {
        SendCollision(*a, *b, e.point, e.normalOnB);
        // The normal is flipped for the second receiver, so each side gets one that points towards
        // itself.
        SendCollision(*b, *a, e.point, -e.normalOnB);
    }
}

}  // namespace bs::physics
