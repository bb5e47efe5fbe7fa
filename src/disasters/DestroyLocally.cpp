/*
 * Removes its whole object at start, not just this component.
 */
#include "disasters/DestroyLocally.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(DestroyLocally);

void DestroyLocally::OnStart() {
    Ctx().Destroy(&object());
}
