/*
 * Mirrors colliders and rigid bodies into a Bullet world, steps it and writes the resulting poses
 * back to the transforms. Tracking only creates entries; a sync compares them with their
 * components, moves what moved and marks as dirty what must be rebuilt. Flush then rebuilds dirty
 * colliders before bodies, because a body's compound shape is put together from its colliders'
 * shapes. Solid colliders under a rigid body become children of that compound, while the others,
 * triggers and characters get an object of their own. Stored pose signatures tell moves made by
 * code from those the simulation wrote.
 */
#include "platform/physics/BulletWorld.h"

#include <algorithm>

#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"

namespace bs::physics {

namespace {

constexpr float kFriction = 0.5f;
// Bullet treats zero mass as static, so dynamic bodies get at least this much.
constexpr float kMinMass = 1e-3f;
constexpr float kPoseTolerance = 1e-5f;
// Bullet's defaults let a body drift at 0.8 m/s for two seconds before it sleeps.
constexpr float kSleepLinear = 0.2f;
constexpr float kSleepAngular = 0.2f;

BodySettings SettingsOf(const Rigidbody& rb) {
    return {rb.mass, rb.isKinematic, rb.useGravity, rb.drag, rb.angularDrag, rb.freezeRotation};
}

btTransform BodyPose(const Transform& t) {
    return ToBullet(t.Position(), t.Rotation());
}

// Where a collider's shape sits in the world. A character's capsule stays upright.
btTransform ShapePose(const ColliderEntry& c) {
    const Transform& t = c.owner->transform();
    // The glm quaternion (1, 0, 0, 0) has w first and means no rotation.
    const glm::quat rotation = c.kind == Kind::Character ? glm::quat(1, 0, 0, 0) : t.Rotation();
    btTransform pose = ToBullet(t.TransformPoint(c.owner->center), rotation);
    // The offset is turned with the shape, so a tilted finite plane is still lowered along its own
    // normal.
    pose.setOrigin(pose.getOrigin() + pose.getBasis() * c.offset);
    return pose;
}

// The child's pose in the body's space. BodyPose leaves out scale, which the child's shape and its
// transformed centre already contain.
btTransform RelativePose(const BodyEntry& b, const ColliderEntry& child) {
    return BodyPose(b.owner->transform()).inverse() * ShapePose(child);
}

bool SamePose(const btTransform& a, const btTransform& b) {
    // Squared distance is compared with the squared tolerance. A quaternion and its negative are
    // the same rotation, so the dot product may be near 1 or -1.
    return a.getOrigin().distance2(b.getOrigin()) < kPoseTolerance * kPoseTolerance &&
           std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1.0f) < kPoseTolerance;
}

bool SameScale(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = glm::abs(a - b);
    return d.x < kPoseTolerance && d.y < kPoseTolerance && d.z < kPoseTolerance;
}

bool IsCharacter(const Collider& c) {
    return dynamic_cast<const CharacterController*>(&c) != nullptr;
}
// A character is never a trigger, whatever its isTrigger flag says.
bool IsTrigger(const Collider& c) {
    return c.isTrigger && !IsCharacter(c);
}

}  // namespace

BulletWorld::BulletWorld(Context& ctx)
    : ctx_(ctx),
      config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get())) {
    // With a single new contact point per step a box landing flat on a plane tips over.
    config_->setPlaneConvexMultipointIterations();
    config_->setConvexConvexMultipointIterations();
    world_->setGravity(btVector3(0, -9.81f, 0));
    // Sleeping and static objects keep their bounds until we move them ourselves.
    world_->setForceUpdateAllAabbs(false);
    // With this callback set, Bullet asks ShouldPair instead of comparing the groups and masks
    // given when objects are added.
    world_->getPairCache()->setOverlapFilterCallback(&filter_);
}

BulletWorld::~BulletWorld() {
    // Bullet's world touches every object it still holds when it goes.
    for (auto& b : bodies_)
        if (b->body) world_->removeRigidBody(b->body.get());
    for (auto& c : colliders_)
        if (c->object) world_->removeCollisionObject(c->object.get());
    // The world points to the dispatcher, broadphase and solver, so it is destroyed while they
    // still exist.
    world_.reset();
}

Entry* BulletWorld::EntryOf(const btCollisionObject* object) {
    // The user pointer must have been stored as an Entry*, as AddStandalone and BuildBody do;
    // storing a derived pointer would break this cast.
    return object ? static_cast<Entry*>(object->getUserPointer()) : nullptr;
}

// Finds the collider behind a hit. A standalone object is its own collider; for a body the child
// index picks it, as BuildBody gives children and compound the same order.
ColliderEntry* BulletWorld::ColliderAt(const btCollisionObject* object, int childIndex) {
    Entry* e = EntryOf(object);
    if (!e) return nullptr;
    if (e->kind != Kind::Dynamic && e->kind != Kind::Kinematic) return static_cast<ColliderEntry*>(e);
    auto* body = static_cast<BodyEntry*>(e);
    if (childIndex >= 0 && childIndex < static_cast<int>(body->children.size()))
        return body->children[static_cast<size_t>(childIndex)];
    // Without a usable index the answer is clear only when the body has a single child.
    return body->children.size() == 1 ? body->children.front() : nullptr;
}

bool BulletWorld::ShouldPair(const Entry& a, const Entry& b) {
    if (&a == &b || !a.hasShape || !b.hasShape) return false;
    // Parts of one object or of one rigid body never touch each other.
    if (a.gameObject == b.gameObject || (a.rigidbody && a.rigidbody == b.rigidbody)) return false;
    const bool ta = a.kind == Kind::Trigger;
    const bool tb = b.kind == Kind::Trigger;
    // Two triggers notice each other only if at least one belongs to a rigid body.
    if (ta && tb) return a.rigidbody || b.rigidbody;
    // A trigger pairs with solid objects of every kind, static ones included.
    if (ta || tb) return true;
    // Solid objects need a dynamic one among them: kinematic against static gives no contacts.
    return a.kind == Kind::Dynamic || b.kind == Kind::Dynamic;
}

bool BulletWorld::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const Entry* a = EntryOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Entry* b = EntryOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    return a && b && ShouldPair(*a, *b);
}

// ---------------------------------------------------------------- registration

ColliderEntry* BulletWorld::Find(const Collider& c) const {
    auto it = colliderIndex_.find(&c);
    return it == colliderIndex_.end() ? nullptr : it->second;
}

BodyEntry* BulletWorld::Find(const Rigidbody& rb) const {
    auto it = bodyIndex_.find(&rb);
    return it == bodyIndex_.end() ? nullptr : it->second;
}

// Creates the entry only; the Bullet object is built by a later Flush, which pending_ asks for.
// Tracking a collider twice changes nothing.
void BulletWorld::Track(Collider& c) {
    if (Find(c)) return;
    auto e = std::make_unique<ColliderEntry>();
    e->owner = &c;
    // Ids only grow and are not reused, which gives contact keys and compound children a fixed
    // order.
    e->id = nextId_++;
    e->slot = colliders_.size();
    e->gameObject = &c.object();
    colliderIndex_[&c] = e.get();
    colliders_.push_back(std::move(e));
    pending_ = true;
}

void BulletWorld::Untrack(Collider& c) {
    ColliderEntry* e = Find(c);
    if (!e) return;
    // Must come before the entry is destroyed, since the Bullet world and the body hold plain
    // pointers to it and its object.
    Detach(*e);
    const size_t slot = e->slot;
    colliderIndex_.erase(&c);
    // The last entry fills the gap, so removal does not shift the list: taking slot 1 out of four
    // moves the entry from slot 3 to 1, and its stored slot must follow.
    colliders_[slot] = std::move(colliders_.back());
    colliders_[slot]->slot = slot;
    colliders_.pop_back();
}

void BulletWorld::Track(Rigidbody& rb) {
    if (Find(rb)) return;
    auto b = std::make_unique<BodyEntry>();
    b->owner = &rb;
    b->slot = bodies_.size();
    b->gameObject = &rb.object();
    b->rigidbody = &rb;
    bodyIndex_[&rb] = b.get();
    bodies_.push_back(std::move(b));
    // Colliders built earlier may belong to this body now, so their attachments are checked again
    // at the next Flush.
    pending_ = attachmentsDirty_ = true;
}

void BulletWorld::Untrack(Rigidbody& rb) {
    BodyEntry* b = Find(rb);
    if (!b) return;
    // Its colliders turn static, or join a rigid body further up, at the next sync.
    for (auto& c : colliders_) {
        // Goes by rigidbody, not by the body's children, because triggers and characters belong to
        // it without being children.
        if (c->rigidbody != &rb) continue;
        c->rigidbody = nullptr;
        // The body entry is about to go, so the link is cut here before Detach could follow it.
        c->body = nullptr;
        c->dirty = true;
    }
    // The world keeps a plain pointer to the body, so it is taken out before the entry frees it.
    if (b->body) RemoveObject(*b->body);
    const size_t slot = b->slot;
    bodyIndex_.erase(&rb);
    bodies_[slot] = std::move(bodies_.back());
    bodies_[slot]->slot = slot;
    bodies_.pop_back();
    pending_ = attachmentsDirty_ = true;
}

// Components that were not tracked are passed over by Untrack.
void BulletWorld::Forget(GameObject& object) {
    for (const auto& component : object.Components()) {
        if (auto* c = dynamic_cast<Collider*>(component.get())) Untrack(*c);
        if (auto* rb = dynamic_cast<Rigidbody*>(component.get())) Untrack(*rb);
    }
}

// Also null when the attached rigid body is not tracked; the collider is then built as if it had
// none.
BodyEntry* BulletWorld::BodyFor(const Collider& c) const {
    const Rigidbody* rb = c.attachedRigidbody();
    return rb ? Find(*rb) : nullptr;
}

// ---------------------------------------------------------------- sync

void BulletWorld::Sync() {
    for (auto& b : bodies_) SyncBody(*b);
    for (auto& c : colliders_) SyncCollider(*c);
    Flush();
    // Lets later queries of this frame skip the full comparison.
    syncedFrame_ = ctx_.time().FrameCount();
}

// The first query of a frame compares every entry; later ones only apply pending rebuilds. A
// transform moved after the frame's sync is therefore picked up by the next Sync.
void BulletWorld::SyncForQuery() {
    if (syncedFrame_ != ctx_.time().FrameCount()) {
        Sync();
    } else {
        Flush();
    }
}

void BulletWorld::SyncBody(BodyEntry& b) {
    if (b.dirty) return;
    // Changed settings mean a new Bullet body, not an adjustment of the old one.
    if (SettingsOf(*b.owner) != b.applied) {
        b.dirty = pending_ = true;
        return;
    }
    const uint64_t signature = PoseSignature(b.owner->transform());
    // Poses written by WriteBack carry their signature along, so only moves by other code get past
    // this line.
    if (signature == b.poseSignature) return;
    b.poseSignature = signature;
    PlaceBody(b);
}

void BulletWorld::SyncCollider(ColliderEntry& c) {
    if (c.dirty) return;
    const Collider& o = *c.owner;
    // A changed shape or trigger flag needs a rebuild; the pose is then read again while building.
    if (o.Shape() != c.desc || IsTrigger(o) != c.trigger) {
        c.dirty = pending_ = true;
        return;
    }
    const uint64_t signature = PoseSignature(o.transform());
    if (signature == c.poseSignature) return;
    // Moved, rescaled or reparented by code.
    BodyEntry* want = BodyFor(o);
    // Scale is baked into the shape and attachment decides which object holds it, so a change of
    // either cannot be handled by moving.
    if ((want ? want->owner : nullptr) != c.rigidbody || !SameScale(o.transform().LossyScale(), c.scale)) {
        c.dirty = pending_ = true;
        return;
    }
    c.poseSignature = signature;
    if (c.object) {
        PlaceStandalone(c);
    } else if (c.body && c.body->body && c.childIndex >= 0) {
        const btTransform relative = RelativePose(*c.body, c);
        // A child that merely travelled with its body has a new signature but the same relative
        // pose, and must not wake the body.
        if (SamePose(relative, c.body->compound->getChildTransform(c.childIndex))) return;
        // The last argument makes the compound recompute its bounds, which the broadphase update
        // below relies on.
        c.body->compound->updateChildTransform(c.childIndex, relative, true);
        c.body->body->activate(true);
        world_->updateSingleAabb(c.body->body.get());
    }
}

void BulletWorld::Flush() {
    if (attachmentsDirty_) {
        attachmentsDirty_ = false;
        // Colliders that now belong to another body are marked for rebuilding; those already dirty
        // look up their body anyway.
        for (auto& c : colliders_) {
            if (c->dirty) continue;
            BodyEntry* want = BodyFor(*c->owner);
            if ((want ? want->owner : nullptr) != c->rigidbody) c->dirty = pending_ = true;
        }
    }
    if (!pending_) return;
    pending_ = false;
    // Colliders go first: building one replaces its shape and may add it to a body, which marks
    // that body for the loop below.
    for (auto& c : colliders_)
        if (c->dirty) BuildCollider(*c);
    for (auto& b : bodies_)
        if (b->dirty) BuildBody(*b);
    // By now the rebuilt compounds no longer point to the replaced shapes.
    retired_.clear();
}

// ---------------------------------------------------------------- building

void BulletWorld::Detach(ColliderEntry& c) {
    if (c.body) {
        auto& children = c.body->children;
        // The compound keeps its old children until the rebuild, so the childIndex of the
        // remaining ones still matches it.
        children.erase(std::remove(children.begin(), children.end(), &c), children.end());
        c.body->dirty = pending_ = true;
        c.body = nullptr;
        c.childIndex = -1;
    }
    if (c.object) {
        // Taken out of the world before it is freed, because the world does not own it.
        RemoveObject(*c.object);
        c.object.reset();
    }
    // A body's compound may still point at the shape until the body is rebuilt.
    if (c.shape) retired_.push_back(std::move(c.shape));
}

void BulletWorld::BuildCollider(ColliderEntry& c) {
    // Drops the old object, shape and body link first, so a rebuilt collider is not listed twice
    // among a body's children.
    Detach(c);
    const Collider& o = *c.owner;
    c.desc = o.Shape();
    c.scale = o.transform().LossyScale();
    c.trigger = IsTrigger(o);
    BuiltShape built = MakeShape(c.desc, c.scale);
    c.shape = std::move(built.shape);
    c.offset = built.offset;
    c.poseSignature = PoseSignature(o.transform());
    c.dirty = false;
    BodyEntry* body = BodyFor(o);
    // Set for triggers and characters too, so that ShouldPair keeps them from touching their own
    // body.
    c.rigidbody = body ? body->owner : nullptr;
    if (IsCharacter(o)) {
        c.kind = Kind::Character;
    } else if (c.trigger) {
        c.kind = Kind::Trigger;
    } else if (body) {
        // No Bullet object of its own: the body's entry stands for it in every pair.
        c.kind = Kind::Static;
        c.body = body;
        body->children.push_back(&c);
        body->dirty = pending_ = true;
        return;
    } else {
        c.kind = Kind::Static;
    }
    AddStandalone(c);
}

// The entry owns both object and shape; Bullet gets plain pointers, so they must stay put until
// RemoveObject.
void BulletWorld::AddStandalone(ColliderEntry& c) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(c.shape.get());
    object->setUserPointer(static_cast<Entry*>(&c));
    object->setFriction(kFriction);
    switch (c.kind) {
        case Kind::Trigger:
            // Contacts are still found and reported, but nothing is pushed.
            object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
            object->forceActivationState(DISABLE_DEACTIVATION);  // so it sees sleeping bodies
            break;
        case Kind::Character:
            // A kinematic object pushes dynamic bodies and is not pushed back.
            object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
            object->forceActivationState(DISABLE_DEACTIVATION);
            break;
        default:
            object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            object->forceActivationState(ISLAND_SLEEPING);
            break;
    }
    object->setWorldTransform(ShapePose(c));
    c.object = std::move(object);
    world_->addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter,
                               btBroadphaseProxy::AllFilter);
    // A new solid object can touch sleeping bodies, which would not react until woken; a trigger
    // does not affect them.
    if (c.kind != Kind::Trigger) WakeAround(*c.object);
}

void BulletWorld::PlaceStandalone(ColliderEntry& c) {
    c.object->setWorldTransform(ShapePose(c));
    // Needed after every move, since the constructor turned off the automatic update of all
    // bounds.
    world_->updateSingleAabb(c.object.get());
    if (c.kind == Kind::Static) WakeAround(*c.object);
}

void BulletWorld::BuildBody(BodyEntry& b) {
    // Kind still describes the old body here, so a velocity survives only from dynamic to dynamic;
    // one that was kinematic starts at rest.
    const bool keepVelocity = b.body && b.kind == Kind::Dynamic;
    const btVector3 linear = keepVelocity ? b.body->getLinearVelocity() : btVector3(0, 0, 0);
    const btVector3 angular = keepVelocity ? b.body->getAngularVelocity() : btVector3(0, 0, 0);
    // The old body leaves the world before it is freed, and the compound it uses is replaced only
    // after that.
    if (b.body) RemoveObject(*b.body);
    b.body.reset();

    // Sorting by id keeps the child order the same however often colliders were rebuilt or
    // attached.
    std::sort(b.children.begin(), b.children.end(),
              [](const ColliderEntry* x, const ColliderEntry* y) { return x->id < y->id; });
    b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
    for (size_t i = 0; i < b.children.size(); ++i) {
        // This index must equal the position in the compound, as hits and pose updates are matched
        // by it.
        b.children[i]->childIndex = static_cast<int>(i);
        b.compound->addChildShape(RelativePose(b, *b.children[i]), b.children[i]->shape.get());
    }
    const BodySettings s = SettingsOf(*b.owner);
    const bool dynamic = !s.isKinematic;
    const float mass = dynamic ? std::max(s.mass, kMinMass) : 0.0f;
    b.hasShape = !b.children.empty();
    btVector3 inertia(0, 0, 0);
    // An empty compound has no extent to compute inertia from, so it stays zero.
    if (dynamic && b.hasShape) b.compound->calculateLocalInertia(mass, inertia);

    // No motion state is given; poses are set and read on the body directly.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.compound.get(), inertia);
    info.m_startWorldTransform = BodyPose(b.owner->transform());
    info.m_linearDamping = std::clamp(s.drag, 0.0f, 1.0f);
    info.m_angularDamping = std::clamp(s.angularDrag, 0.0f, 1.0f);
    info.m_friction = kFriction;
    info.m_linearSleepingThreshold = kSleepLinear;
    info.m_angularSleepingThreshold = kSleepAngular;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(static_cast<Entry*>(&b));
    int flags = b.body->getCollisionFlags();
    if (!dynamic) {
        // Without the static flag Bullet lets a kinematic body sleep once it stops moving.
        flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    // A body without colliders still moves under gravity and velocity but takes part in no
    // contacts.
    if (!b.hasShape) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.body->setCollisionFlags(flags);
    // Has to be set before addRigidBody, which gives the body the world's gravity unless this flag
    // is there.
    if (!s.useGravity) b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (s.freezeRotation) b.body->setAngularFactor(0);
    b.kind = dynamic ? Kind::Dynamic : Kind::Kinematic;
    world_->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (dynamic && b.hasShape) {
        // Fast small bodies are swept so they do not tunnel through thin ground.
        btVector3 lo, hi;
        b.compound->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 extent = hi - lo;
        const float smallest = std::min({extent.x(), extent.y(), extent.z()});
        // With a smallest side of 0.2, moving more than 0.1 in a step starts a sweep with a sphere
        // of radius 0.08, which fits inside the body.
        b.body->setCcdMotionThreshold(smallest * 0.5f);
        b.body->setCcdSweptSphereRadius(smallest * 0.4f);
    }
    b.body->setLinearVelocity(linear);
    b.body->setAngularVelocity(angular);
    b.body->activate(true);
    b.awake = true;
    b.applied = s;
    // Records the pose just used, so the next sync does not treat it as a move.
    b.poseSignature = PoseSignature(b.owner->transform());
    b.dirty = false;
    WakeAround(*b.body);
}

void BulletWorld::PlaceBody(BodyEntry& b) {
    if (!b.body) return;
    const btTransform pose = BodyPose(b.owner->transform());
    b.body->setWorldTransform(pose);
    // A dynamic body is teleported; a kinematic one keeps its previous pose so
    // that Bullet derives the velocity it pushes others with.
    if (b.kind == Kind::Dynamic) b.body->setInterpolationWorldTransform(pose);
    b.body->activate(true);
    // Bounds are not refreshed for sleeping or static objects on their own, so pairs and casts
    // need this.
    world_->updateSingleAabb(b.body.get());
}

void BulletWorld::RemoveObject(btCollisionObject& o) {
    // No broadphase handle means the object is not in the world, so removing it twice does
    // nothing.
    if (!o.getBroadphaseHandle()) return;
    // Bodies resting on the object must wake while its bounds are known, or they would stay asleep
    // in mid-air.
    if (o.hasContactResponse()) WakeAround(o);
    world_->removeCollisionObject(&o);
}

void BulletWorld::WakeAround(const btCollisionObject& o) {
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
            // Colliders with an object of their own are not rigid bodies, so the upcast gives null
            // and they are skipped.
            if (btRigidBody* rb = btRigidBody::upcast(other); rb && !rb->isStaticOrKinematicObject())
                rb->activate(true);
            return true;
        }
    } waker;
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    // Widens the search a little so that objects which only just touch are found too.
    const btVector3 margin(0.05f, 0.05f, 0.05f);
    broadphase_->aabbTest(lo - margin, hi + margin, waker);
}

// ---------------------------------------------------------------- stepping

void BulletWorld::Step(float dt) {
    // Moves and settings changed since the last step must reach Bullet before it simulates.
    Sync();
    // No sub-stepping: the engine already calls us once per fixed step.
    world_->stepSimulation(dt, 0);
    WriteBack();
    // Comes after the write-back so that callbacks see transforms at the poses of this step.
    ReportContacts();
}

void BulletWorld::WriteBack() {
    for (auto& b : bodies_) {
        if (b->kind != Kind::Dynamic || !b->body) continue;
        // A body still moves in the step in which it falls asleep.
        const bool awake = b->body->isActive();
        // Only a body asleep now and at the last write-back is skipped, so its final movement
        // still reaches the transform.
        if (!awake && !b->awake) continue;
        b->awake = awake;
        const btTransform& pose = b->body->getWorldTransform();
        Transform& t = b->owner->transform();
        t.SetPositionAndRotation(ToGlm(pose.getOrigin()), ToGlm(pose.getRotation()));
        // Without this the next sync would take the simulated pose for a teleport and wake the
        // body each time.
        b->poseSignature = PoseSignature(t);
        // Moving the body's transform also changes its children's signatures, though they did not
        // move relative to it.
        for (ColliderEntry* child : b->children)
            child->poseSignature = PoseSignature(child->owner->transform());
    }
    // Casts between steps go through the broadphase bounds of where bodies are now.
    world_->updateAabbs();
}

// Gives the body with pending changes applied, so that a caller's action is not lost in a rebuild
// already due. Null if the component is not tracked. The pointer holds only until the next
// rebuild, which creates a new body.
btRigidBody* BulletWorld::ReadyBody(const Rigidbody& rb) {
    BodyEntry* b = Find(rb);
    if (!b) return nullptr;
    SyncBody(*b);
    Flush();
    return b->body.get();
}

}  // namespace bs::physics
