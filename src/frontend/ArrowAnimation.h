#pragma once
// Bounces an element between two points a little either side of where it
// started: horizontally (direction 1) or vertically (direction 0).

#include <glm/vec2.hpp>

#include "platform/engine/Component.h"

class ArrowAnimation : public bs::Component {
public:
    int direction = 1;
    float amplitude = 2.0f;
    float speed = 4.0f;
    int curDir = 0;

    void OnStart() override;
    void OnFrame() override;

private:
    glm::vec2 directionVec{0.0f};
    glm::vec2 otherDirectionVec{0.0f};
};
