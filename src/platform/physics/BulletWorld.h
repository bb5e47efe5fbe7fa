#pragma once
// The Bullet side of the physics world; only the sources of platform/physics
// include this. Every enabled collider and rigid body has an entry here, built
// lazily: components register in their enable callbacks, and the entries are
// (re)built at the next sync from the components' current fields.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Handle.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace bs {
class Context;
class Transform;
}  // namespace bs

namespace bs::physics {

// What a Bullet object stands for; decides which pairs are tested (see ShouldPair).
enum class Kind : uint8_t { Static, Trigger, Character, Kinematic, Dynamic };

struct BodyEntry;

// Common to everything that owns a Bullet object (its user pointer).
struct Entry {
    Kind kind = Kind::Static;
    bool hasShape = true;
    GameObject* gameObject = nullptr;  // whose transform places the Bullet object
    Rigidbody* rigidbody = nullptr;    // the rigid body it moves with
};

struct ColliderEntry : Entry {
    Collider* owner = nullptr;
    uint64_t id = 0;
    size_t slot = 0;
    // What the shape was built from.
    ShapeDesc desc;
    glm::vec3 scale{1.0f};
    bool trigger = false;
    std::unique_ptr<btCollisionShape> shape;
    btVector3 offset{0, 0, 0};  // shape origin from the collider centre, in the object's rotation
    // A collider of its own (static, trigger, character), or a child of a body.
    std::unique_ptr<btCollisionObject> object;
    BodyEntry* body = nullptr;
    int childIndex = -1;
    uint64_t poseSignature = 0;
    bool dirty = true;
};

struct BodySettings {
    float mass = 1.0f;
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0.0f;
    float angularDrag = 0.0f;
    bool freezeRotation = false;
    bool operator==(const BodySettings&) const = default;
};

struct BodyEntry : Entry {
    Rigidbody* owner = nullptr;
    size_t slot = 0;
    BodySettings applied;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderEntry*> children;  // child i of the compound
    uint64_t poseSignature = 0;
    bool awake = false;  // active after the last step
    bool dirty = true;
};

// A new contact found after a step, delivered once the scan is over.
struct ContactEvent {
    Ref<Collider> a;
    Ref<Collider> b;
    bool trigger = false;
    glm::vec3 point{0.0f};
    glm::vec3 normalOnB{0.0f};  // from b towards a
};

struct CastFilter {
    int layerMask = -1;
    QueryTriggers triggers = QueryTriggers::Ignore;
};

class BulletWorld {
public:
    explicit BulletWorld(Context& ctx);
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    void Track(Collider& c);
    void Untrack(Collider& c);
    void Track(Rigidbody& rb);
    void Untrack(Rigidbody& rb);
    void Forget(GameObject& object);

    void Step(float dt);
    // Reads every transform and component field that changed and rebuilds what needs it.
    void Sync();
    // Before a cast: a full sync once per frame, pending builds always.
    void SyncForQuery();

    // The rigid body of a component, brought up to date; nullptr when not tracked.
    btRigidBody* ReadyBody(const Rigidbody& rb);
    CollisionFlags MoveCharacter(CharacterController& cc, const glm::vec3& displacement);

    std::vector<RaycastHit> Cast(const btConvexShape* sphere, const glm::vec3& origin,
                                 const glm::vec3& direction, float maxDistance, const CastFilter& filter,
                                 bool all);

    btDiscreteDynamicsWorld& World() { return *world_; }

    static Entry* EntryOf(const btCollisionObject* object);
    // The collider behind a Bullet hit: for a body, its compound child of that index.
    static ColliderEntry* ColliderAt(const btCollisionObject* object, int childIndex);
    static bool ShouldPair(const Entry& a, const Entry& b);

private:
    struct PairFilter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };

    ColliderEntry* Find(const Collider& c) const;
    BodyEntry* Find(const Rigidbody& rb) const;
    BodyEntry* BodyFor(const Collider& c) const;
    void Flush();
    void SyncBody(BodyEntry& b);
    void SyncCollider(ColliderEntry& c);
    void BuildCollider(ColliderEntry& c);
    void BuildBody(BodyEntry& b);
    void Detach(ColliderEntry& c);
    void AddStandalone(ColliderEntry& c);
    void PlaceStandalone(ColliderEntry& c);
    void PlaceBody(BodyEntry& b);
    void RemoveObject(btCollisionObject& o);
    void WakeAround(const btCollisionObject& o);
    void WriteBack();
    void ReportContacts();
    void Deliver(const ContactEvent& e);

    Context& ctx_;
    PairFilter filter_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<std::unique_ptr<ColliderEntry>> colliders_;
    std::vector<std::unique_ptr<BodyEntry>> bodies_;
    std::unordered_map<const Collider*, ColliderEntry*> colliderIndex_;
    std::unordered_map<const Rigidbody*, BodyEntry*> bodyIndex_;
    uint64_t nextId_ = 1;
    bool pending_ = false;           // entries wait to be built
    bool attachmentsDirty_ = false;  // a rigid body came or went
    unsigned long long syncedFrame_ = ~0ull;
    // Kept until the bodies that still point at them are rebuilt.
    std::vector<std::unique_ptr<btCollisionShape>> retired_;

    // Collider id pairs in contact after the last step, sorted.
    std::vector<std::pair<uint64_t, uint64_t>> touching_;
    struct Touch {
        std::pair<uint64_t, uint64_t> key;
        ColliderEntry* a;
        ColliderEntry* b;
        btVector3 point;
        btVector3 normalOnB;
    };
    std::vector<Touch> found_;
};

// A signature of a transform's world pose: it changes whenever the transform
// or one of its parents changes or is reparented.
uint64_t PoseSignature(const Transform& t);
btTransform ToBullet(const glm::vec3& position, const glm::quat& rotation);
inline btVector3 ToBullet(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
glm::quat ToGlm(const btQuaternion& q);

// The shape a collider describes at a world scale, and where its origin sits
// relative to the collider centre.
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    btVector3 offset{0, 0, 0};
};
BuiltShape MakeShape(const ShapeDesc& desc, const glm::vec3& scale);

}  // namespace bs::physics
