#pragma once
// The base of every behaviour attached to a scene object.
//
// The engine calls these hooks; each is empty unless a component overrides it.
// The order of a frame is fixed in Context::Frame (see docs/structure.md).

#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

namespace bs {

class Context;
class GameObject;
class Transform;
class Collider;
struct Collision;
struct ComponentType;

// Which hooks a component type overrides; lets the engine call only those.
enum Hook : uint32_t {
    kHookFrame = 1u << 0,
    kHookLateFrame = 1u << 1,
    kHookPhysicsStep = 1u << 2,
    kHookStart = 1u << 3,
};
constexpr int kHookListCount = 3;  // frame, late frame, physics step

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // Right after the component is added (deferred to its object's first activation).
    virtual void OnCreate() {}
    // Each time it becomes enabled and active in the hierarchy.
    virtual void OnEnable() {}
    // Once, before its first frame update.
    virtual void OnStart() {}
    // Every frame.
    virtual void OnFrame() {}
    // Every frame, after every OnFrame and the routines (cameras follow here).
    virtual void OnLateFrame() {}
    // Every physics step (0.02 s of game time), before the physics world steps.
    virtual void OnPhysicsStep() {}
    // When another collider enters a trigger of this object or this object's trigger.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    // When a solid collision with another collider begins.
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    // Each time it stops being enabled and active in the hierarchy.
    virtual void OnDisable() {}
    // When it or its object is destroyed (only if OnCreate ran).
    virtual void OnDestroy() {}

    GameObject& object() const { return *object_; }
    Transform& transform() const;
    Context& Ctx() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool IsDestroying() const { return destroying_; }

    // The registered type name (the "class name"), or "" for unregistered types.
    const std::string& ClassName() const;

    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    const Lifetime& Life() const { return life_; }
    Ref<Component> Self() { return Ref<Component>(this); }

private:
    friend class Context;
    friend class GameObject;
    friend class Routines;

    bool Runs() const;  // may get frame and step callbacks now

    GameObject* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    Lifetime life_;
    uint32_t hooks_ = 0;
    int listSlot_[kHookListCount] = {-1, -1, -1};
    bool enabled_ = true;
    bool created_ = false;      // OnCreate ran
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool started_ = false;
    bool startQueued_ = false;
    bool destroying_ = false;
    int routineCount_ = 0;
};

// The hooks a concrete type overrides, found at compile time.
template <class T>
constexpr uint32_t HooksOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), decltype(&Component::OnFrame)>) m |= kHookFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), decltype(&Component::OnLateFrame)>)
        m |= kHookLateFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), decltype(&Component::OnPhysicsStep)>)
        m |= kHookPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&T::OnStart), decltype(&Component::OnStart)>) m |= kHookStart;
    return m;
}

}  // namespace bs
