/*
 * Finds the local player's controller: the one registered for this context wins, and the scene is
 * searched only when that reference resolves to nothing.
 */
#include "core/LocalPlayerControl.h"

#include "core/Implementers.h"

namespace {
struct RegisteredControl {
    bs::Ref<LocalPlayerControl> control;
};
}  // namespace

bs::Ref<LocalPlayerControl>& LocalPlayerControl::Registered(bs::Context& ctx) {
    return ctx.Global<RegisteredControl>().control;
}

LocalPlayerControl* LocalPlayerControl::Of(bs::Context& ctx) {
    if (LocalPlayerControl* control = Registered(ctx).Get()) return control;
    return FindEnabled<LocalPlayerControl>(ctx);
}
