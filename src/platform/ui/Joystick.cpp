/*
 * Turns a press and its drags into a vector within the unit circle and feeds it to two named input
 * axes. Pointer events change just the held state and the value; WriteAxes, run by the event
 * system's frame step and on disable, passes them on to the input.
 */
#include "platform/ui/Joystick.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/UIRect.h"

namespace bs {

BS_COMPONENT(Joystick, [](TypeBuilder<Joystick>& t) {
    t.Field("horizontalAxis", &Joystick::horizontalAxis)
        .Field("verticalAxis", &Joystick::verticalAxis)
        .Field("radius", &Joystick::radius)
        .Field("deadZone", &Joystick::deadZone)
        .Field("hideOnRelease", &Joystick::hideOnRelease)
        .Field("keyboard", &Joystick::keyboard)
        .Field("backgroundColor", &Joystick::backgroundColor)
        .Field("handleColor", &Joystick::handleColor)
        .Listed();
});

float Joystick::ScreenRadius() {
    UIRect* rect = object().GetComponent<UIRect>();
    glm::vec3 scale = transform().LossyScale();
    float units = radius;
    // Without a set radius, a 200 by 120 rectangle at scale 2 gives 120 * 0.5 * 2 = 120 pixels.
    if (units <= 0) units = rect ? std::min(rect->Size().x, rect->Size().y) * 0.5f : 50.0f;
    return units * std::abs(scale.x);
}

glm::vec2 Joystick::BackgroundCenter() {
    // A floating stick measures from where the finger went down, not from its rectangle.
    if (held_ && hideOnRelease) return origin_;
    UIRect* rect = object().GetComponent<UIRect>();
    if (rect) return rect->ScreenCenter();
    glm::vec3 p = transform().Position();
    return glm::vec2(p.x, p.y);
}

glm::vec2 Joystick::HandleCenter() {
    return BackgroundCenter() + value_ * ScreenRadius();
}

void Joystick::Move(glm::vec2 screenPoint) {
    if (!held_) return;
    float r = ScreenRadius();
    glm::vec2 v = r > 0 ? (screenPoint - BackgroundCenter()) / r : glm::vec2(0.0f);
    float len = glm::length(v);
    // Beyond the rim only the direction counts: (3, 4) has length 5 and becomes (0.6, 0.8).
    if (len > 1.0f) v /= len;
    value_ = len <= deadZone ? glm::vec2(0.0f) : v;
}

void Joystick::OnPointerDown(const PointerEventData& e) {
    // Must come before Move, which ignores a stick that is not held.
    held_ = true;
    origin_ = e.position;
    if (!hideOnRelease) origin_ = BackgroundCenter();
    Move(e.position);
}

void Joystick::OnPointerUp(const PointerEventData&) {
    held_ = false;
    value_ = glm::vec2(0.0f);
}

void Joystick::OnDisable() {
    OnPointerUp(PointerEventData{});
    WriteAxes(glm::vec2(0.0f));
}

void Joystick::WriteAxes(glm::vec2 keys) {
    // A held handle outranks the keys even while it rests in the dead zone.
    glm::vec2 v = held_ || !keyboard ? value_ : keys;
    if (v == written_) return;
    written_ = v;
    Ctx().input().SetAxis(horizontalAxis, v.x);
    Ctx().input().SetAxis(verticalAxis, v.y);
}

}  // namespace bs
