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

    void OnTriggerEnter(bs::Collider& other) override;
    void HandleContact(bs::GameObject& other);
    // The damage of one contact at the current stage.
    int Damage() const;
};
