#pragma once
// Leans the first-person hands against the horizontal look drag while the
// player stands still; adds the walking bob when it first becomes active.

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Component.h"

class PlayerHands : public bs::Component {
public:
    glm::quat currentPos{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat newPos{1.0f, 0.0f, 0.0f, 0.0f};
    float speed = 1;

    void OnStart() override;
    void OnPhysicsStep() override;
};
