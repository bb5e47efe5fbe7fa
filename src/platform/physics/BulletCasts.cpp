// Ray casts and sphere casts against the world.

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/physics/BulletWorld.h"

namespace bs::physics {

namespace {

// Bit n of the mask stands for layer n: a mask of 5 (binary 101) lets layers 0 and 2 through and
// drops layer 1. Triggers drop out before that only when the filter ignores them.
bool Accepts(const ColliderEntry& c, const CastFilter& f) {
    if (c.trigger && f.triggers == QueryTriggers::Ignore) return false;
    return ((static_cast<unsigned>(f.layerMask) >> c.owner->object().Layer()) & 1u) != 0;
}

// Broadphase test: bodies are judged child by child once hit.
bool MayAccept(const btBroadphaseProxy* proxy, const CastFilter& f) {
    const Entry* e = BulletWorld::EntryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    // A body without children has nothing to hit, so it is dropped before any narrow test.
    if (!e || !e->hasShape) return false;
    if (e->kind == Kind::Dynamic || e->kind == Kind::Kinematic) return true;
    // Entries of the other kinds are ColliderEntry objects, which is what makes this downcast
    // valid.
    return Accepts(*static_cast<const ColliderEntry*>(e), f);
}

// Collects the accepted hits: every one, or only the nearest.
class HitList {
public:
    // The two ends must differ, or the direction cannot be normalised; Cast turns away zero
    // directions and non-positive distances first.
    HitList(const CastFilter& filter, const btVector3& from, const btVector3& to, bool all)
        : filter_(filter),
          from_(from),
          direction_((to - from).normalized()),
          length_((to - from).length()),
          all_(all) {}

    // Returns the fraction beyond which Bullet need not look any more.
    float Add(const btCollisionObject* object, int childIndex, const btVector3& point,
              const btVector3& normal, float fraction, float closest) {
        // A child index of -1 still finds the collider if the object has just one; otherwise the
        // hit cannot be assigned and is dropped.
        ColliderEntry* c = BulletWorld::ColliderAt(object, childIndex);
        // A cast that starts inside a collider does not hit it, as it leaves through its far side.
        if (!c || !Accepts(*c, filter_) || normal.dot(direction_) > 0 || fraction <= 0) return closest;
        RaycastHit hit;
        hit.point = ToGlm(point);
        hit.normal = ToGlm(normal);
        // The fraction runs from 0 to 1 along the cast: 0.25 of a cast 8 long is a distance of 2.
        hit.distance = fraction * length_;
        hit.collider = Ref<Collider>(c->owner);
        if (all_) {
            hits_.push_back(hit);
            // Leaving the limit as it was makes Bullet go on reporting hits behind this one.
            return closest;
        }
        // A nearer hit replaces the earlier one, and its fraction becomes the new limit for the
        // search.
        hits_.assign(1, hit);
        return fraction;
    }
    const btVector3& From() const { return from_; }
    const CastFilter& Filter() const { return filter_; }
    std::vector<RaycastHit> Take() {
        // Bullet reports hits in the order it visits objects, not by distance, so they are sorted
        // here. The list is moved out, so this is called once, at the end.
        std::sort(hits_.begin(), hits_.end(),
                  [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
        return std::move(hits_);
    }

private:
    CastFilter filter_;
    btVector3 from_;
    btVector3 direction_;
    float length_;
    bool all_;
    std::vector<RaycastHit> hits_;
};

struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(HitList& h, const btVector3& to) : hits(h), to(to) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return MayAccept(proxy, hits.Filter()); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // A local normal needs the object's rotation only; scale is already part of the shapes.
        const btVector3 normal =
            normalInWorldSpace ? r.m_hitNormalLocal
                               : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // For a child of a compound shape Bullet passes the child's index in the triangle field.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        // A ray result carries no point, so it is worked out: 0.3 of the way from z = 0 to z = 10
        // gives z = 3.
        const btVector3 point = hits.From().lerp(to, r.m_hitFraction);
        // Bullet reads m_closestHitFraction to skip farther objects, so it must be stored as well
        // as returned.
        m_closestHitFraction =
            hits.Add(r.m_collisionObject, child, point, normal, r.m_hitFraction, m_closestHitFraction);
        return m_closestHitFraction;
    }
    HitList& hits;
    btVector3 to;
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    explicit SweepCallback(HitList& h) : hits(h) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return MayAccept(proxy, hits.Filter()); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btVector3 normal =
            normalInWorldSpace ? r.m_hitNormalLocal
                               : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        // Bullet hands the world hit point over in the "local" field.
        m_closestHitFraction = hits.Add(r.m_hitCollisionObject, child, r.m_hitPointLocal, normal,
                                        r.m_hitFraction, m_closestHitFraction);
        return m_closestHitFraction;
    }
    HitList& hits;
};

}  // namespace

std::vector<RaycastHit> BulletWorld::Cast(const btConvexShape* sphere, const glm::vec3& origin,
                                          const glm::vec3& direction, float maxDistance,
                                          const CastFilter& filter, bool all) {
    const float length = glm::length(direction);
    // Written as negated comparisons so that NaN also ends in an empty result.
    if (!(length > 1e-8f) || !(maxDistance > 0)) return {};
    // Brings the Bullet objects up to date before the cast reads them.
    SyncForQuery();
    // An infinite distance is cut to the limit here, which keeps the end point finite.
    const float reach = std::min(maxDistance, PhysicsWorld::kMaxCastDistance);
    const btVector3 from = ToBullet(origin);
    // Dividing by the length makes reach a true distance: direction (0, 0, 2) with a reach of 10
    // ends 10 units away, not 20.
    const btVector3 to = ToBullet(origin + direction / length * reach);
    HitList hits(filter, from, to, all);
    if (sphere) {
        SweepCallback callback(hits);
        const btQuaternion none(0, 0, 0, 1);
        world_->convexSweepTest(sphere, btTransform(none, from), btTransform(none, to), callback);
    } else {
        RayCallback callback(hits, to);
        world_->rayTest(from, to, callback);
    }
    return hits.Take();
}

}  // namespace bs::physics
