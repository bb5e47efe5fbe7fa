/*
 * Animates a text's font size and can count its number up. A start, called directly or triggered
 * by a text change seen in OnFrame, sets the pop size; the following work is done frame by frame,
 * moving the size towards the one read at creation. The initAnimation flag marks a running
 * animation and is cleared once that size is reached.
 */
#include "core/TextScaleAnimationEffect.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Text.h"

BS_COMPONENT(TextScaleAnimationEffect, [](bs::TypeBuilder<TextScaleAnimationEffect>& t) {
    t.Field("offset", &TextScaleAnimationEffect::offset)
        .Field("speed", &TextScaleAnimationEffect::speed)
        .Field("triggerOnTextChange", &TextScaleAnimationEffect::triggerOnTextChange)
        .Field("tryToIncreaseText", &TextScaleAnimationEffect::tryToIncreaseText)
        .Method("StartAnimation", &TextScaleAnimationEffect::StartAnimation);
});

namespace {

// The text as a whole number plus one; false for anything else (or no room to count up).
bool Incremented(const std::string& text, std::string& out) {
    // Spaces and tabs around the number are skipped and not put back: " 7 " becomes "8".
    auto first = text.find_first_not_of(" \t");
    auto last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return false;
    long long v = 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // std::from_chars accepts a minus sign but no plus, so a leading plus is stepped over.
    if (*begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, v);
    // The ptr test refuses trailing characters, as in "12a". The largest int is refused too, so
    // that v + 1 still fits an int.
    if (ec != std::errc() || ptr != end || v >= std::numeric_limits<int>::max() ||
        v < std::numeric_limits<int>::min())
        return false;
    out = std::to_string(v + 1);
    return true;
}

}  // namespace

void TextScaleAnimationEffect::OnCreate() {
    if (auto* text = object().GetComponent<bs::Text>()) {
        defaultSize = text->fontSize;
        currentText = text->text;
    }
}

void TextScaleAnimationEffect::StartAnimation() {
    auto* text = object().GetComponent<bs::Text>();
    if (!text) return;
    if (tryToIncreaseText) {
        std::string next;
        if (Incremented(text->text, next))
            text->text = next;
        else
            Ctx().log().Warn("TextScaleAnimationEffect: \"" + text->text + "\" is not a number to count up");
    }
    // A start during a running animation still counts up but does not jump back to the pop size.
    if (!initAnimation) {
        text->fontSize = kPopSize;
        initAnimation = true;
    }
}

void TextScaleAnimationEffect::OnFrame() {
    auto* text = object().GetComponent<bs::Text>();
    if (!text) return;
    if (triggerOnTextChange && text->text != currentText) {
        StartAnimation();
        // Recorded after StartAnimation, which may itself have changed the text; recorded earlier,
        // its own increment would trigger another start on every frame.
        currentText = text->text;
    }
    if (initAnimation) {
        float k = std::clamp(Ctx().time().DeltaTime() * speed, 0.0f, 1.0f);
        int size = text->fontSize;
        // From 34 towards 24 with k = 0.16 this gives 32.4, cut to 32.
        int next = static_cast<int>(static_cast<float>(size) + static_cast<float>(defaultSize - size) * k);
        // Cutting to whole sizes would stall a growth towards a larger size: always move at least one.
        if (next == size && size != defaultSize && k > 0) next += defaultSize > size ? 1 : -1;
        text->fontSize = next;
    }
    if (text->fontSize == defaultSize) {
        eventOnAnimationEnd();
        initAnimation = false;
    }
}
