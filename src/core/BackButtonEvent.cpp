#include "core/BackButtonEvent.h"

#include "core/Dialog.h"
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

bool BackButtonEvent::TakeBackPress(bs::Context& ctx) {
    bs::Input& in = ctx.input();
    if (!in.GetKeyDown("Escape") && !in.GetKeyDown("AC Back")) return false;
    unsigned long long& answered = ctx.Global<BackKeyStatics>().answeredFrame;
    const unsigned long long frame = ctx.time().FrameCount();
    if (answered == frame) return false;
    answered = frame;
    return true;
}

void BackButtonEvent::OnFrame() {
    // The screens under a dialog do not hear the key: the dialog answers it or keeps it.
    if (Dialog::Showing(Ctx())) return;
    const bs::GameObject* observed = observedObject.Get();
    const bool active = observed && observed->ActiveInHierarchy();
    if ((observeMode == "Active" && active) || (observeMode == "Inactive" && observed && !active)) {
        if (TakeBackPress(Ctx())) backEvent.Invoke();
    }
}
