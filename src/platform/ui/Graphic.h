#pragma once
// The base of every drawn interface element: a colour, a fade of its alpha,
// and whether touches can hit it.

#include <glm/vec4.hpp>

#include "platform/engine/Component.h"

namespace bs {

class UIRect;

class Graphic : public Component {
public:
    glm::vec4 color{1.0f};
    bool raycastTarget = true;

    // Fades the drawn alpha (not color) to alpha over seconds of game time; 0 s is at once.
    void CrossFadeAlpha(float alpha, float seconds);
    // The fade's current multiplier of the alpha.
    float FadeAlpha() const;
    // The colour to draw with: color with its alpha faded.
    glm::vec4 DrawColor() const;
    // The element's rectangle, or nullptr.
    UIRect* Rect() const;

private:
    float fadeFrom_ = 1.0f;
    float fadeTo_ = 1.0f;
    double fadeStart_ = 0;
    float fadeSeconds_ = 0;
};

}  // namespace bs
