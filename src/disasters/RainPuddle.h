#pragma once
// A puddle that grows from nothing to its template's size within about half a second.

#include <glm/vec3.hpp>

#include "platform/engine/Component.h"

class RainPuddle : public bs::Component {
public:
    static constexpr float kGrowRate = 12.0f;  // fraction of the remaining size per second
    static constexpr float kSnap = 0.005f;     // closer than this to full size counts as grown

    glm::vec3 defaultScale{1.0f};

    void OnStart() override;
    void OnFrame() override;
};
