#pragma once
// Pointer events of the interface. A component receives the kinds of events
// whose handler interface it implements; an event goes to the nearest such
// component at or above the element that a touch hit.

#include <glm/vec2.hpp>

namespace bs {

struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0.0f};       // screen pixels, origin bottom-left
    glm::vec2 delta{0.0f};          // movement since the previous event of this pointer
    glm::vec2 pressPosition{0.0f};  // where the pointer went down
};

// Press and release.
class PointerPressHandler {
public:
    virtual ~PointerPressHandler() = default;
    virtual void OnPointerDown(const PointerEventData& /*e*/) {}
    virtual void OnPointerUp(const PointerEventData& /*e*/) {}
};

// Released over the element it went down on.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};

// Movement of a pressed pointer, once it has moved past the drag threshold.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& /*e*/) {}
    virtual void OnDrag(const PointerEventData& e) = 0;
    virtual void OnEndDrag(const PointerEventData& /*e*/) {}
};

// Lets an element refuse hits at some points or times.
class RaycastFilter {
public:
    virtual ~RaycastFilter() = default;
    virtual bool IsRaycastLocationValid(glm::vec2 screenPoint) const = 0;
};

}  // namespace bs
