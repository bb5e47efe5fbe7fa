/*
 * Filters contacts by tag and looks for a block on the touched object or one level up.
 */
#include "disasters/HazardContact.h"

#include "platform/engine/GameObject.h"

bool HazardContact::Skips(const bs::GameObject& other) {
    return other.CompareTag(kSkipTag);
}

bool HazardContact::OnPropOrParent(bs::GameObject& other,
                                   const std::function<bool(bs::GameObject&)>& actOnProp) {
    // Stopping here keeps one contact from also hitting the parent.
    if (actOnProp(other)) return true;
    bs::GameObject* parent = other.Parent();
    return parent && actOnProp(*parent);
}
