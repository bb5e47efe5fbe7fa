/*
 * Reacts to the first touch in the list, and only in the frame it begins, so dragging a finger
 * does not move the mark. The touched screen point becomes a ray from the camera into the physics
 * world; if the ray hits nothing, the mark stays where it was.
 */
#include "modes/GM_DisasterSpawner.h"

#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/Input.h"
#include "platform/physics/PhysicsWorld.h"

BS_COMPONENT(GM_DisasterSpawner, [](bs::TypeBuilder<GM_DisasterSpawner>& t) {
    t.Field("camera", &GM_DisasterSpawner::camera).Field("markObject", &GM_DisasterSpawner::markObject);
});

void GM_DisasterSpawner::OnFrame() {
    bs::Context& ctx = Ctx();
    const auto& touches = ctx.input().Touches();
    if (touches.empty() || touches.front().phase != bs::TouchPhase::Began) return;
    ctx.log().Info("saddasd");
    const bs::Camera* eye = camera.Get();
    bs::PhysicsWorld* world = bs::PhysicsWorld::Of(ctx);
    if (!eye || !world) return;
    const bs::Ray ray = eye->ScreenPointToRay(touches.front().position);
    bs::RaycastHit hit;
    if (!world->Raycast(ray.origin, ray.direction, hit)) return;
    if (bs::GameObject* mark = markObject.Get()) mark->transform().SetPosition(hit.point);
}
