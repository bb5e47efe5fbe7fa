#include "frontend/BackButtonEvent.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(BackButtonEvent, [](bs::TypeBuilder<BackButtonEvent>& t) {
    t.Field("backEvent", &BackButtonEvent::backEvent)
        .Field("observedObject", &BackButtonEvent::observedObject)
        .Field("observeMode", &BackButtonEvent::observeMode);
});

namespace {
// One press of the back key steps back once, however many handlers listen: the pause menu's
// opener and closer would otherwise undo each other in the frame of the press.
struct BackKeyStatics {
    unsigned long long answeredFrame = ~0ull;
};
}  // namespace

void BackButtonEvent::OnFrame() {
    bs::Input& in = Ctx().input();
    if (!in.GetKeyDown("Escape") && !in.GetKeyDown("AC Back")) return;
    unsigned long long& answered = Ctx().Global<BackKeyStatics>().answeredFrame;
    const unsigned long long frame = Ctx().time().FrameCount();
    if (answered == frame) return;
    const bs::GameObject* observed = observedObject.Get();
    const bool active = observed && observed->ActiveInHierarchy();
    if ((observeMode == "Active" && active) || (observeMode == "Inactive" && observed && !active)) {
        answered = frame;
        backEvent.Invoke();
    }
}
