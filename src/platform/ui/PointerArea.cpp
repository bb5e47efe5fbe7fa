/*
 * Forwards pointer callbacks to subscribable events and tracks whether a press or a drag is under
 * way.
 */
#include "platform/ui/PointerArea.h"

#include "platform/engine/ComponentRegistry.h"

namespace bs {

BS_COMPONENT(PointerArea);

void PointerArea::OnPointerDown(const PointerEventData& e) {
    // The flag changes before the event runs, so a listener that asks IsPressed sees the new
    // state.
    pressed_ = true;
    onPointerDown.Invoke(e);
}

void PointerArea::OnPointerUp(const PointerEventData& e) {
    pressed_ = false;
    onPointerUp.Invoke(e);
}

void PointerArea::OnBeginDrag(const PointerEventData& e) {
    dragging_ = true;
    onBeginDrag.Invoke(e);
}

void PointerArea::OnEndDrag(const PointerEventData& e) {
    dragging_ = false;
    onEndDrag.Invoke(e);
}

}  // namespace bs
