#pragma once
// The look controller as the match reaches it, and the camera the local player
// looks through. player/CameraController implements the interface and, with the
// prop hunt's prop, sets the camera; the layers below read both without a player header.

#include "platform/engine/Handle.h"

namespace bs {
class Camera;
class Context;
class GameObject;
}  // namespace bs

class MatchCamera {
public:
    // Follows another player's body from behind, as an observer.
    virtual void ObserveBody(bs::GameObject& body) = 0;

    virtual ~MatchCamera() = default;

    // The scene's look controller, or nullptr.
    static MatchCamera* Of(bs::Context& ctx);
    // The camera the local player looks through now (per client); missing without one.
    static bs::Ref<bs::Camera>& PlayerCamera(bs::Context& ctx);
};
