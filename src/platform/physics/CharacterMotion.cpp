// The capsule mover: straight sweeps of the capsule through the world, in
// three legs (lift by the step offset, slide sideways, settle back down).

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/engine/GameObject.h"
#include "platform/physics/BulletWorld.h"

namespace bs::physics {

namespace {

constexpr float kSkin = 0.01f;  // the gap kept between the capsule and what it touches
constexpr float kGroundProbe = 2 * kSkin;
constexpr float kPenetrationTolerance = 0.001f;
constexpr int kSlideIterations = 4;
constexpr int kRecoverIterations = 4;
const btVector3 kUp(0, 1, 0);

// The mover passes through triggers and through its own object tree.
bool Blocks(const btCollisionObject* other, const btCollisionObject* self, const Transform& root) {
    if (other == self) return false;
    const Entry* e = BulletWorld::EntryOf(other);
    if (!e || !e->hasShape || e->kind == Kind::Trigger) return false;
    return !(e->gameObject && e->gameObject->transform().IsChildOf(root));
}

class Mover {
public:
    Mover(btCollisionWorld& world, btCollisionObject& self, const btConvexShape& shape, const Transform& root,
          float slopeLimitDegrees)
        : world_(world),
          self_(self),
          shape_(shape),
          root_(root),
          minGroundY_(std::cos(glm::radians(std::clamp(slopeLimitDegrees, 0.0f, 90.0f)))) {}

    btVector3 pos;
    CollisionFlags flags = CollisionFlags::None;

    // Pushes the capsule out of whatever it was left inside (a block placed on it).
    void Recover() {
        for (int i = 0; i < kRecoverIterations; ++i) {
            Place();
            Deepest deepest(self_, root_);
            world_.contactTest(&self_, deepest);
            if (deepest.depth < kPenetrationTolerance) return;
            pos += deepest.normal * deepest.depth;
        }
    }

    // Moves up; returns how far it got.
    float Rise(float amount, bool jumping) {
        if (amount <= 0) return 0;
        const Hit h = Sweep(kUp * amount);
        const float travel = h.hit ? std::max(h.distance - kSkin, 0.0f) : amount;
        pos += kUp * travel;
        if (h.hit && jumping) flags = flags | CollisionFlags::Above;
        return travel;
    }

    // Slides along what it hits. Sideways moves treat every surface as an
    // upright wall, so only the step offset ever lifts the capsule.
    void Slide(btVector3 delta, bool sideways) {
        const btVector3 original = delta;
        for (int i = 0; i < kSlideIterations && delta.length2() > 1e-10f; ++i) {
            const Hit h = Sweep(delta);
            if (!h.hit) {
                pos += delta;
                return;
            }
            const float length = delta.length();
            const btVector3 direction = delta / length;
            const float travel = std::max(h.distance - kSkin, 0.0f);
            pos += direction * travel;
            btVector3 n = h.normal;
            if (sideways) {
                n.setY(0);
                if (n.length2() < 1e-8f) return;
                n.normalize();
            } else if (Walkable(h.normal)) {
                flags = flags | CollisionFlags::Below;
                return;
            }
            flags = flags | CollisionFlags::Sides;
            const btVector3 left = direction * (length - travel);
            delta = left - n * left.dot(n);
            if (delta.dot(original) <= 0) return;  // wedged in a corner
        }
    }

    // Moves down by drop, feeling a little further for ground to stand on.
    // Returns false when it came down on something too steep to stand on.
    bool Descend(float drop) {
        const Hit h = Sweep(-kUp * (drop + kGroundProbe));
        if (!h.hit) {
            pos -= kUp * drop;
            return true;
        }
        const float travel = std::clamp(h.distance - kSkin, 0.0f, drop);
        pos -= kUp * travel;
        if (Walkable(h.normal)) {
            flags = flags | CollisionFlags::Below;
            return true;
        }
        // What is left of the drop slides down along it.
        flags = flags | CollisionFlags::Sides;
        const btVector3 left = -kUp * (drop - travel);
        Slide(left - h.normal * left.dot(h.normal), false);
        return false;
    }

    void Place() { self_.setWorldTransform(btTransform(btQuaternion(0, 0, 0, 1), pos)); }

private:
    struct Hit {
        bool hit = false;
        float distance = 0;
        btVector3 normal{0, 0, 0};
    };

    struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
        SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject& self,
                      const Transform& root)
            : ClosestConvexResultCallback(from, to),
              self(self),
              root(root),
              direction((to - from).normalized()) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return Blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), &self, root);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                                   : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                         r.m_hitNormalLocal;
            // Surfaces it moves along or away from do not stop it.
            if (n.dot(direction) >= -1e-4f) return m_closestHitFraction;
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
        }
        const btCollisionObject& self;
        const Transform& root;
        btVector3 direction;
    };

    struct Deepest : btCollisionWorld::ContactResultCallback {
        Deepest(const btCollisionObject& self, const Transform& root) : self(self), root(root) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return Blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), &self, root);
        }
        btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            if (-p.getDistance() > depth) {
                depth = -p.getDistance();
                normal = a->getCollisionObject() == &self ? p.m_normalWorldOnB : -p.m_normalWorldOnB;
            }
            return 0;
        }
        const btCollisionObject& self;
        const Transform& root;
        float depth = 0;
        btVector3 normal{0, 0, 0};
    };

    bool Walkable(const btVector3& n) const { return n.y() >= minGroundY_ - 1e-4f; }

    Hit Sweep(const btVector3& delta) const {
        Hit h;
        if (delta.length2() < 1e-12f) return h;
        const btVector3 to = pos + delta;
        SweepCallback callback(pos, to, self_, root_);
        const btQuaternion none(0, 0, 0, 1);
        world_.convexSweepTest(&shape_, btTransform(none, pos), btTransform(none, to), callback);
        if (!callback.hasHit()) return h;
        h.hit = true;
        h.distance = callback.m_closestHitFraction * delta.length();
        h.normal = callback.m_hitNormalWorld.normalized();
        return h;
    }

    btCollisionWorld& world_;
    btCollisionObject& self_;
    const btConvexShape& shape_;
    const Transform& root_;
    float minGroundY_;
};

}  // namespace

CollisionFlags BulletWorld::MoveCharacter(CharacterController& cc, const glm::vec3& displacement) {
    ColliderEntry* e = Find(cc);
    if (!e) return CollisionFlags::None;
    // The creator may have set the capsule's size since it was added.
    SyncCollider(*e);
    Flush();
    if (!e->object) return CollisionFlags::None;

    Transform& t = cc.transform();
    const btVector3 start = e->object->getWorldTransform().getOrigin();
    Mover mover(*world_, *e->object, *static_cast<const btConvexShape*>(e->shape.get()), t, cc.slopeLimit);
    mover.pos = start;
    mover.Recover();
    const btVector3 from = mover.pos;
    const btVector3 sideways(displacement.x, 0, displacement.z);
    auto attempt = [&](float step) {
        mover.pos = from;
        mover.flags = CollisionFlags::None;
        const float rose = mover.Rise(step + std::max(displacement.y, 0.0f), displacement.y > 0);
        mover.Slide(sideways, true);
        return mover.Descend(std::min(rose, step) + std::max(-displacement.y, 0.0f));
    };
    const float step = sideways.length2() > 1e-12f ? std::max(cc.stepOffset, 0.0f) : 0.0f;
    // A step that ends on the edge of something too high is not taken: walk into it instead.
    if (!attempt(step) && step > 0) attempt(0);
    mover.Place();
    world_->updateSingleAabb(e->object.get());
    t.SetPosition(t.Position() + ToGlm(mover.pos - start));
    e->poseSignature = PoseSignature(t);
    return mover.flags;
}

}  // namespace bs::physics
