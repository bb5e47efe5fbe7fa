#pragma once
// Turns a screen element's press, release, drag and hold into events (the fire button).

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/ui/Pointer.h"

class PointerEvents : public bs::Component, public bs::PointerPressHandler, public bs::DragHandler {
public:
    bool holdingObject = false;
    bs::Event<> onHold;
    bs::Event<> onPointerUp;
    bs::Event<> onDrag;
    bs::Event<> onPointerDown;

    void OnPointerDown(const bs::PointerEventData& e) override;
    void OnPointerUp(const bs::PointerEventData& e) override;
    void OnDrag(const bs::PointerEventData& e) override;
    void OnFrame() override;
    // A hidden button is no longer held.
    void OnDisable() override { holdingObject = false; }
};
