/*
 * Registers the bar's data fields and turns its value and maximum into a fraction to show.
 */
#include "platform/ui/Bar.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ComponentRegistry.h"

namespace bs {

BS_COMPONENT(Bar, [](TypeBuilder<Bar>& t) {
    t.Field("value", &Bar::value)
        .Field("maxValue", &Bar::maxValue)
        .Field("fillColor", &Bar::fillColor)
        .Field("backgroundColor", &Bar::backgroundColor)
        .Field("showText", &Bar::showText)
        .Field("fontSize", &Bar::fontSize)
        .Field("textColor", &Bar::textColor);
});

void Bar::SetValue(float current, float maximum) {
    value = current;
    maxValue = maximum;
}

float Bar::Fraction() const {
    // Written as a negated comparison so that a NaN maximum also gives 0. A finite 150 out of 100
    // passes and is clamped to 1.
    if (!(maxValue > 0) || !std::isfinite(value) || !std::isfinite(maxValue)) return 0.0f;
    return std::clamp(value / maxValue, 0.0f, 1.0f);
}

}  // namespace bs
