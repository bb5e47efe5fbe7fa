/*
 * Turns the start of a touch into an event on the scene object under it. Every frame the first
 * touch is checked, and if it has just begun a ray goes from the current player camera through the
 * touched point.
 */
#include "player/WorldTouchInput.h"

#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/CameraController.h"
#include "player/WorldTouchReceiver.h"

BS_COMPONENT(WorldTouchInput, [](bs::TypeBuilder<WorldTouchInput>& t) {
    t.Field("minDistance", &WorldTouchInput::minDistance).Field("camera", &WorldTouchInput::camera);
});

void WorldTouchInput::OnFrame() {
    bs::Context& ctx = Ctx();
    const auto& touches = ctx.input().Touches();
    if (touches.empty() || touches.front().phase != bs::TouchPhase::Began) return;
    bs::Camera* cam = CameraController::currentCamera(ctx).Get();
    bs::PhysicsWorld* world = bs::PhysicsWorld::Of(ctx);
    if (!cam || !world) return;
    const bs::Ray ray = cam->ScreenPointToRay(touches.front().position);
    bs::RaycastHit hit;
    // minDistance is passed as the ray's length, so it acts as a maximum reach: at 12, an object
    // 15 units away gets no event.
    if (!world->Raycast(ray.origin, ray.direction, hit, minDistance)) return;
    bs::GameObject* target = hit.object();
    if (auto* receiver = target ? target->GetComponent<WorldTouchReceiver>() : nullptr)
        receiver->eventOnPointerUp.Invoke();
}
