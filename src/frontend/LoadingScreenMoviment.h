#pragma once
// Slides a loading screen's background towards an offset and jumps back, over and over.

#include <glm/vec3.hpp>

#include "platform/engine/Component.h"

class LoadingScreenMoviment : public bs::Component {
public:
    int horizontalSide = -1;
    int verticalSide = 0;
    float speed = 0.5f;  // pixels per second
    float targetOffset = 1000.0f;
    glm::vec3 defaultPosition{0.0f};

    void OnStart() override;
    void OnFrame() override;
};
