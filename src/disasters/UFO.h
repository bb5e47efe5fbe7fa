#pragma once
// A flying saucer's tractor beam: every frame a wide downward sphere cast
// lifts the block it meets up to the saucer and drains the player it meets.
// The Protector mode's object is never lifted; the beam wears it down instead.

#include "platform/engine/Component.h"

namespace bs {
class GameObject;
}

class UFO : public bs::Component {
public:
    static constexpr float kBeamRadius = 10.0f;
    static constexpr float kBeamLength = 200.0f;
    static constexpr int kBeamDamage = 100;
    static constexpr int kProtectedObjectBeamDamage = 1;  // per frame, on the protected object
    static constexpr const char* kDropZone = "DropZone";
    static constexpr const char* kProtectedObjectTag = "ProtectObject";

    float speed = 10.0f;  // how fast a lifted block follows the saucer

    void OnFrame() override;
    // What the beam does to the object it met.
    void Beam(bs::GameObject& hit);

private:
    void Lift(bs::GameObject& block);
    void Drain(bs::GameObject& player);
};
