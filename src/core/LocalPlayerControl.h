#pragma once
// The controller of the local player's character as the match driver and the
// heads-up display reach it: player/PlayerController implements it, so the core
// spawns, moves and shows the character without a player header.

#include <glm/vec3.hpp>

#include "platform/engine/Handle.h"

namespace bs {
class Context;
class GameObject;
}  // namespace bs

class LocalPlayerControl {
public:
    // Spawns the local character at a world position.
    virtual void SpawnCharacterAt(const glm::vec3& position) = 0;
    // Places the character (collision volume off, placed, on again); false without one.
    virtual bool TeleportCharacter(const glm::vec3& position) = 0;
    // The animated body of the local character, or nullptr.
    virtual bs::GameObject* AnimatedBody() const = 0;
    // Shows the loading overlay; false when there is none.
    virtual bool ShowLoadingOverlay() = 0;

    virtual ~LocalPlayerControl() = default;

    // The controller that registered itself on creation (per client).
    static bs::Ref<LocalPlayerControl>& Registered(bs::Context& ctx);
    // The registered controller, or the first one in the scene; nullptr without one.
    static LocalPlayerControl* Of(bs::Context& ctx);
};
