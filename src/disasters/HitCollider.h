#pragma once
// A damage trigger volume: the owner's client lowers the health of a player
// body that enters; every client lowers the health of a block that enters.
// The damage can grow with the stage.

#include "platform/engine/Component.h"

namespace bs {
class GameObject;
}

class HitCollider : public bs::Component {
public:
    int amount = 40;
    bool destroy = false;  // destroy this hazard after a contact that hit no block
    bool stageMultiplier = false;
    int stageConstantMultiplier = 10;  // damage added per stage when stageMultiplier is set
    // What a block takes from one contact; below 0 the same as a body, stage growth included.
    int blockAmount = -1;
    // False for a hazard with no push behind it (a lightning burst): it wears a block
    // away where it stands but never knocks it loose to fall on whoever it shelters.
    bool loosensBlocks = true;

    void OnTriggerEnter(bs::Collider& other) override;
    void HandleContact(bs::GameObject& other);
    // The damage of one contact at the current stage.
    int Damage() const;
    int BlockDamage() const;
};
