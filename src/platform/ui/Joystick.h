#pragma once
// The on-screen joystick. A touch inside its rectangle moves the handle; the
// handle's offset, out of the radius, is written to the axes. With
// hideOnRelease it shows only while held, centred where the finger went down.
// On a desktop W, A, S, D (and the arrow keys) drive the same axes.

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/engine/Component.h"
#include "platform/ui/Pointer.h"

namespace bs {

class Joystick : public Component, public PointerPressHandler, public DragHandler {
public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    // Handle travel in canvas units; 0: half the smaller side of the rectangle.
    float radius = 0.0f;
    float deadZone = 0.0f;  // fraction of the radius that reads as 0
    bool hideOnRelease = false;
    bool keyboard = true;
    glm::vec4 backgroundColor{1.0f, 1.0f, 1.0f, 0.35f};
    glm::vec4 handleColor{1.0f, 1.0f, 1.0f, 0.8f};

    // The handle's offset in the unit circle (0 when released).
    glm::vec2 Value() const { return value_; }
    bool IsHeld() const { return held_; }
    bool Visible() const { return !hideOnRelease || held_; }
    // On screen, in pixels.
    glm::vec2 BackgroundCenter();
    glm::vec2 HandleCenter();
    float ScreenRadius();

    // Writes the axes when what drives them changed: the handle, or else the keys.
    void WriteAxes(glm::vec2 keys);

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override { Move(e.position); }
    void OnDisable() override;

private:
    void Move(glm::vec2 screenPoint);

    bool held_ = false;
    glm::vec2 value_{0.0f};
    glm::vec2 origin_{0.0f};  // screen centre of the background while held
    glm::vec2 written_{0.0f};
};

}  // namespace bs
