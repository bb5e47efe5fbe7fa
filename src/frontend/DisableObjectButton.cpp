/*
 * Hooks into the Button on the same object at start and, on each click, deactivates the listed
 * objects.
 */
#include "frontend/DisableObjectButton.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/Button.h"

BS_COMPONENT(DisableObjectButton, [](bs::TypeBuilder<DisableObjectButton>& t) {
    t.Field("objectsToDisable", &DisableObjectButton::objectsToDisable);
});

void DisableObjectButton::OnStart() {
    auto* button = object().GetComponent<bs::Button>();
    if (!button) return;
    bs::Ref<bs::Component> self = Self();
    // The listener captures a Ref instead of this and checks it on every click, so a component
    // that no longer resolves is skipped.
    button->onClick.AddListener([self] {
        if (auto* me = dynamic_cast<DisableObjectButton*>(self.Get())) me->DisableObjects();
    });
}

void DisableObjectButton::DisableObjects() {
    for (auto& o : objectsToDisable)
        if (bs::GameObject* target = o.Get()) target->SetActive(false);
}
