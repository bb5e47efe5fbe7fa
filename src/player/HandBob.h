#pragma once
// Rocks the first-person hands from side to side while the player walks.

#include <glm/glm.hpp>

#include "platform/engine/Component.h"

class HandBob : public bs::Component {
public:
    bool up = false;
    float amplitude = 1;
    float speed = 4;
    float delay = 0.4f;
    float clock = 0;
    glm::vec3 defaultLocalPosition{0.0f};

    void OnCreate() override;
    void OnPhysicsStep() override;
};
