#pragma once
// A touch area: raises events for presses, releases, clicks and drags over
// its rectangle (the look area of a touch screen). It needs no graphic.

#include <glm/vec2.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/ui/Pointer.h"

namespace bs {

class PointerArea : public Component,
                    public PointerPressHandler,
                    public PointerClickHandler,
                    public DragHandler {
public:
    Event<const PointerEventData&> onPointerDown;
    Event<const PointerEventData&> onPointerUp;
    Event<const PointerEventData&> onPointerClick;
    Event<const PointerEventData&> onBeginDrag;
    Event<const PointerEventData&> onDrag;
    Event<const PointerEventData&> onEndDrag;

    bool IsPressed() const { return pressed_; }
    bool IsDragging() const { return dragging_; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override { onPointerClick.Invoke(e); }
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override { onDrag.Invoke(e); }
    void OnEndDrag(const PointerEventData& e) override;
    void OnDisable() override { pressed_ = dragging_ = false; }

private:
    bool pressed_ = false;
    bool dragging_ = false;
};

}  // namespace bs
