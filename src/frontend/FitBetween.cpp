/*
 * Recomputes a uniform x and y scale at start and on every frame, so the element follows changes
 * in canvas size.
 */
#include "frontend/FitBetween.h"

#include <algorithm>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"

BS_COMPONENT(FitBetween, [](bs::TypeBuilder<FitBetween>& t) {
    t.Field("clearLeft", &FitBetween::clearLeft).Field("clearRight", &FitBetween::clearRight);
});

void FitBetween::Fit() {
    auto* rect = object().GetComponent<bs::UIRect>();
    const bs::Canvas* canvas = bs::Canvas::Of(object());
    if (!rect || !canvas) return;
    const float width = rect->Size().x;
    if (width <= 0.0f) return;
    // Centred, so the narrower side decides how much room there is.
    const float half = canvas->LocalRect().size.x * 0.5f;
    // On a canvas 1000 wide with 200 and 100 kept clear, room is 2 * min(300, 400) = 600; an
    // element 800 wide gets scale 0.75.
    const float room = 2.0f * std::min(half - clearLeft, half - clearRight);
    // The lower bound keeps the scale positive even when the bands leave no room.
    const float scale = std::clamp(room / width, 0.1f, 1.0f);
    if (transform().LocalScale().x != scale) transform().SetLocalScale(glm::vec3(scale, scale, 1.0f));
}
