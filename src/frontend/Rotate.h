#pragma once
// Turns an object in world space while started.

#include <glm/vec3.hpp>

#include "platform/engine/Component.h"

class Rotate : public bs::Component {
public:
    glm::vec3 axis{0.0f, 1.0f, 0.0f};  // degrees per second per unit of speed, per world axis
    float speed = 8.0f;
    bool start = false;

    void OnFrame() override;
};
