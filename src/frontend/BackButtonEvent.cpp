#include "frontend/BackButtonEvent.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(BackButtonEvent, [](bs::TypeBuilder<BackButtonEvent>& t) {
    t.Field("backEvent", &BackButtonEvent::backEvent)
        .Field("observedObject", &BackButtonEvent::observedObject)
        .Field("observeMode", &BackButtonEvent::observeMode);
});

void BackButtonEvent::OnFrame() {
    bs::Input& in = Ctx().input();
    if (!in.GetKeyDown("Escape") && !in.GetKeyDown("AC Back")) return;
    const bs::GameObject* observed = observedObject.Get();
    const bool active = observed && observed->ActiveInHierarchy();
    if ((observeMode == "Active" && active) || (observeMode == "Inactive" && observed && !active))
        backEvent.Invoke();
}
