/*
 * Computes an alpha fade from game time whenever it is asked for, so a running fade needs no
 * update per frame.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>

#include "platform/engine/Context.h"
#include "platform/ui/UIRect.h"

namespace bs {

void Graphic::CrossFadeAlpha(float alpha, float seconds) {
    // Read before the other fields change, so a fade started during another continues from the
    // alpha now shown.
    fadeFrom_ = FadeAlpha();
    fadeTo_ = alpha;
    fadeStart_ = Ctx().time().Now();
    fadeSeconds_ = std::max(0.0f, seconds);
}

float Graphic::FadeAlpha() const {
    // Covers instant fades and graphics that never faded, and avoids dividing by zero.
    if (fadeSeconds_ <= 0) return fadeTo_;
    double t = (Ctx().time().Now() - fadeStart_) / fadeSeconds_;
    float k = static_cast<float>(std::clamp(t, 0.0, 1.0));
    return fadeFrom_ + (fadeTo_ - fadeFrom_) * k;
}

glm::vec4 Graphic::DrawColor() const {
    return glm::vec4(color.r, color.g, color.b, color.a * FadeAlpha());
}

UIRect* Graphic::Rect() const {
    return object().GetComponent<UIRect>();
}

}  // namespace bs
