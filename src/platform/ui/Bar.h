#pragma once
// A bar showing a value out of a maximum (health, experience).

#include <glm/vec4.hpp>

#include "platform/engine/Component.h"

namespace bs {

class Bar : public Component {
public:
    float value = 1.0f;
    float maxValue = 1.0f;
    glm::vec4 fillColor{0.3f, 0.85f, 0.3f, 1.0f};
    glm::vec4 backgroundColor{0.0f, 0.0f, 0.0f, 0.5f};
    // Also writes "value / maxValue" over the bar.
    bool showText = false;
    int fontSize = 18;
    glm::vec4 textColor{1.0f};

    void SetValue(float current, float maximum);
    // value / maxValue within [0, 1]; 0 for a maximum of 0 or less.
    float Fraction() const;
};

}  // namespace bs
