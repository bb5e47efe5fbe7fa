/*
 * Keeps the local player's camera in a slot per context, while the look controller is searched for
 * anew on each call.
 */
#include "core/MatchCamera.h"

#include "core/Implementers.h"
#include "platform/engine/Camera.h"

namespace {
struct PlayerCameraSlot {
    bs::Ref<bs::Camera> camera;
};
}  // namespace

MatchCamera* MatchCamera::Of(bs::Context& ctx) {
    return FindEnabled<MatchCamera>(ctx);
}

bs::Ref<bs::Camera>& MatchCamera::PlayerCamera(bs::Context& ctx) {
    return ctx.Global<PlayerCameraSlot>().camera;
}
