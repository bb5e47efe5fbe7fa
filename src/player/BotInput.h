#pragma once
// A player that plays by itself: it walks in random directions, turns and
// jumps at random, through the same named axes and buttons that the joystick,
// the keys and the look area drive. `brickstorm --bot` adds one.

#include "platform/engine/Component.h"

namespace bs {
class Context;
}

class BotInput : public bs::Component {
public:
    float decisionSeconds = 1.5f;  // how long one choice of direction lasts
    float jumpChance = 0.25f;      // per decision
    float idleChance = 0.15f;      // per decision: stand still for a while
    float maxTurnPixels = 120.0f;  // the largest look drag of one decision

    // A bot on an object of its own that lives through scene loads.
    static BotInput* Attach(bs::Context& ctx);

    void OnFrame() override;

private:
    void Decide();

    double nextDecision_ = 0;
    bool jumpHeld_ = false;
};
