/*
 * Mirrors presses of the element into a named input button.
 */
#include "platform/ui/TouchButton.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

namespace bs {

BS_COMPONENT(TouchButton,
             [](TypeBuilder<TouchButton>& t) { t.Field("buttonName", &TouchButton::buttonName); });

void TouchButton::Set(bool down) {
    // Input is written on changes alone, so being disabled after a normal release sends no second
    // button-up.
    if (pressed_ == down) return;
    pressed_ = down;
    Ctx().input().SetButton(buttonName, down);
}

void TouchButton::OnPointerDown(const PointerEventData&) {
    Set(true);
}

void TouchButton::OnPointerUp(const PointerEventData&) {
    Set(false);
}

void TouchButton::OnDisable() {
    Set(false);
}

}  // namespace bs
