/*
 * Registers the tap receiver with the component registry and exposes its two events by name.
 */
#include "player/WorldTouchReceiver.h"

#include "platform/engine/ComponentRegistry.h"

BS_COMPONENT(WorldTouchReceiver, [](bs::TypeBuilder<WorldTouchReceiver>& t) {
    t.Field("eventOnPointerDown", &WorldTouchReceiver::eventOnPointerDown)
        .Field("eventOnPointerUp", &WorldTouchReceiver::eventOnPointerUp);
});
