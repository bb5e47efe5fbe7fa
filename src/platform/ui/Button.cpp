/*
 * Turns pointer events into a pressed state, which picks the tint, and into clicks, which go
 * through the same Click() that code can call.
 */
#include "platform/ui/Button.h"

#include "platform/engine/ComponentRegistry.h"

namespace bs {

BS_COMPONENT(Button, [](TypeBuilder<Button>& t) {
    t.Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick)
        .Field("normalColor", &Button::normalColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Method("Click", &Button::Click);
});

void Button::Click() {
    if (interactable && IsActiveAndEnabled()) onClick.Invoke();
}

glm::vec4 Button::TintColor() const {
    if (!interactable) return disabledColor;
    // Reached only while interactable, so a button switched off in the middle of a press shows the
    // disabled colour, not the pressed one.
    return pressed_ ? pressedColor : normalColor;
}

void Button::OnPointerDown(const PointerEventData&) {
    pressed_ = interactable;
}

void Button::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
}

void Button::OnPointerClick(const PointerEventData&) {
    Click();
}

}  // namespace bs
