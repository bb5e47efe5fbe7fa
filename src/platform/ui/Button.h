#pragma once
// A button: a touch pressed and released over it (or Click()) runs onClick.
// It draws nothing itself; the graphics of its object are tinted while it is
// pressed or not interactable.

#include <glm/vec4.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/ui/Pointer.h"

namespace bs {

class Button : public Component, public PointerPressHandler, public PointerClickHandler {
public:
    bool interactable = true;
    Event<> onClick;
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Runs onClick as a touch would: only while interactable, active and enabled.
    void Click();
    bool IsPressed() const { return pressed_; }
    // Multiplies the colour of the button's graphics.
    glm::vec4 TintColor() const;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    void OnDisable() override { pressed_ = false; }

private:
    bool pressed_ = false;
};

}  // namespace bs
