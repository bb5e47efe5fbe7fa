#pragma once
// A player's character as the match driver and the hazards reach it.
// player/PlayerStatus implements it, so the core needs no player header.

#include "platform/engine/Handle.h"

namespace bs {
class Context;
}

class MatchCharacter {
public:
    // Only the copy owned by its client acts on these.
    virtual void Die() = 0;
    // Damage; a negative amount heals.
    virtual void DecreaseHealth(int amount) = 0;
    virtual void Respawn() = 0;

    virtual ~MatchCharacter() = default;

    // The local player's current character (per client), set by the character when it starts.
    static bs::Ref<MatchCharacter>& Local(bs::Context& ctx);
};
