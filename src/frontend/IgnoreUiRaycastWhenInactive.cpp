/*
 * Accepts or refuses every screen point alike, going by the object's active state in the
 * hierarchy.
 */
#include "frontend/IgnoreUiRaycastWhenInactive.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"

BS_COMPONENT(IgnoreUiRaycastWhenInactive);

bool IgnoreUiRaycastWhenInactive::IsRaycastLocationValid(glm::vec2) const {
    return object().ActiveInHierarchy();
}
