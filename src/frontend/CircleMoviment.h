#pragma once
// Moves an object round a circle about where it started (the loading icon).

#include <glm/vec2.hpp>

#include "platform/engine/Component.h"

class CircleMoviment : public bs::Component {
public:
    float RotateSpeed = 5.0f;  // radians per second
    float Radius = 50.0f;

    void OnStart() override;
    void OnFrame() override;

private:
    glm::vec2 center{0.0f};
    float angle = 0;
};
