/*
 * Recomputes one uniform scale at start and on every frame, so the element follows changes of its
 * canvas or its own size.
 */
#include "frontend/FitBetween.h"

#include <algorithm>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"

BS_COMPONENT(FitBetween, [](bs::TypeBuilder<FitBetween>& t) {
    t.Field("clearLeft", &FitBetween::clearLeft)
        .Field("clearRight", &FitBetween::clearRight)
        .Field("fitHeight", &FitBetween::fitHeight)
        .Field("clearTop", &FitBetween::clearTop)
        .Field("clearBottom", &FitBetween::clearBottom);
});

void FitBetween::Fit() {
    auto* rect = object().GetComponent<bs::UIRect>();
    const bs::Canvas* canvas = bs::Canvas::Of(object());
    if (!rect || !canvas) return;
    const glm::vec2 size = rect->Size();
    if (size.x <= 0.0f) return;
    // Centred, so the narrower side decides how much room there is.
    const glm::vec2 half = canvas->LocalRect().size * 0.5f;
    // With a half width of 500, clearLeft 200 and clearRight 100, room is 2 * 300 = 600; an
    // element 800 wide gets scale 0.75.
    const float room = 2.0f * std::min(half.x - clearLeft, half.x - clearRight);
    // The lower bound keeps the scale positive even when the bands leave no room at all.
    float scale = std::clamp(room / size.x, 0.1f, 1.0f);
    if (fitHeight && size.y > 0.0f) {
        const float tall = 2.0f * std::min(half.y - clearTop, half.y - clearBottom);
        scale = std::min(scale, std::clamp(tall / size.y, 0.1f, 1.0f));
    }
    if (transform().LocalScale().x != scale) transform().SetLocalScale(glm::vec3(scale, scale, 1.0f));
}
