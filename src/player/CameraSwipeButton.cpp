/*
 * Passes its drags to the shared look controller at half size, so with default sensibility 20
 * pixels turn 8 degrees instead of 16.
 */
#include "player/CameraSwipeButton.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "player/CameraController.h"

BS_COMPONENT(CameraSwipeButton);

void CameraSwipeButton::OnDrag(const bs::PointerEventData& e) {
    CameraController* look = CameraController::staticReference(Ctx()).Get();
    if (!look) {
        Ctx().log().Debug("swipe area: no look controller in the scene");
        return;
    }
    look->OnDrag(e.delta * 0.5f);
}
