/*
 * Press sets the shared holdingObject flag and release clears it; while it is set, OnFrame fires
 * onHold once per frame, which WeaponManager uses for weapons that can be held.
 */
#include "player/PointerEvents.h"

#include "platform/engine/ComponentRegistry.h"

BS_COMPONENT(PointerEvents, [](bs::TypeBuilder<PointerEvents>& t) {
    t.Field("onHold", &PointerEvents::onHold)
        .Field("onPointerUp", &PointerEvents::onPointerUp)
        .Field("onDrag", &PointerEvents::onDrag)
        .Field("onPointerDown", &PointerEvents::onPointerDown);
});

void PointerEvents::OnPointerDown(const bs::PointerEventData&) {
    // Set before the event, so listeners already see the element as held.
    holdingObject = true;
    onPointerDown.Invoke();
}

void PointerEvents::OnPointerUp(const bs::PointerEventData&) {
    holdingObject = false;
    onPointerUp.Invoke();
}

void PointerEvents::OnDrag(const bs::PointerEventData&) {
    onDrag.Invoke();
}

void PointerEvents::OnFrame() {
    if (holdingObject) onHold.Invoke();
}
