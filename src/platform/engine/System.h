#pragma once
// An engine service plugged into a client context (physics, network, UI
// events, rendering, audio). The context calls the hooks at fixed points of
// each frame, in the order the systems were added.

namespace bs {

class GameObject;

class System {
public:
    virtual ~System() = default;
    // The very start of a frame, before any system's BeginFrame: what came from outside the game
    // since the last frame (a window's touches, keys, size, going to the background) into input.
    virtual void ReadEvents() {}
    // Start of a frame, before any component callback (network dispatch, UI events).
    virtual void BeginFrame() {}
    // After the physics-step callbacks of one fixed step: step the world, raise contacts.
    virtual void PhysicsStep(float /*dt*/) {}
    // After the frame callbacks, routines and late-frame callbacks, before destruction.
    virtual void LateFrame() {}
    // The very end of a frame, after destruction and scene loads (drawing, audio).
    virtual void EndFrame() {}
    // Around a scene load: network dispatch pauses at the beginning and resumes at the end.
    virtual void SceneLoadBegin() {}
    virtual void SceneLoadEnd() {}
    // An object is about to be freed (its components got their destroy callbacks).
    virtual void ObjectFreed(GameObject& /*object*/) {}
};

}  // namespace bs
