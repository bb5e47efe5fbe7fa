/*
 * Switches its object off at start without destroying it.
 */
#include "disasters/DisableLocally.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"

BS_COMPONENT(DisableLocally);

void DisableLocally::OnStart() {
    object().SetActive(false);
}
