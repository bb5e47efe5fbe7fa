/*
 * Begins a routine at start that waits, then destroys the whole object rather than just this
 * component.
 */
#include "disasters/DestroyAfter.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(DestroyAfter, [](bs::TypeBuilder<DestroyAfter>& t) { t.Field("time", &DestroyAfter::time); });

void DestroyAfter::OnStart() {
    StartRoutine(DestroyLater());
}

bs::Routine DestroyAfter::DestroyLater() {
    co_await bs::Wait(time);
    Ctx().Destroy(&object());
}
