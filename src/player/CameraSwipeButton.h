#pragma once
// A second look area that turns the view half as far as the main one.

#include "platform/engine/Component.h"
#include "platform/ui/Pointer.h"

class CameraSwipeButton : public bs::Component, public bs::DragHandler {
public:
    void OnDrag(const bs::PointerEventData& e) override;
};
