#include "disasters/UFO.h"

#include "core/FollowObject.h"
#include "core/MatchLinks.h"
#include "core/MultiTag.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/PlayerStatus.h"

BS_COMPONENT(UFO, [](bs::TypeBuilder<UFO>& t) { t.Field("speed", &UFO::speed); });

void UFO::OnFrame() {
    // A saucer without its drop zone has no working beam.
    if (!object().Find(kDropZone)) return;
    bs::PhysicsWorld* world = bs::PhysicsWorld::Of(Ctx());
    if (!world) return;
    bs::RaycastHit hit;
    if (!world->SphereCast(transform().Position(), kBeamRadius, glm::vec3(0, -1, 0), hit, kBeamLength))
        return;
    if (bs::GameObject* o = hit.object()) Beam(*o);
}

void UFO::Beam(bs::GameObject& hit) {
    const auto* tags = hit.GetComponent<MultiTag>();
    const bool protectedObject = tags && tags->Contains(kProtectedObjectTag);
    if (protectedObject) MatchLinks::DamageProp(hit, kProtectedObjectBeamDamage);
    if (hit.CompareTag("Prop") && !protectedObject) Lift(hit);
    // The two marks of a player count separately: a body carrying both loses twice as much.
    if (tags && tags->Contains("Player")) Drain(hit);
    if (hit.CompareTag("Player")) Drain(hit);
}

// Every frame under the beam adds a follower, so a caught block rises ever faster.
void UFO::Lift(bs::GameObject& block) {
    auto* follower = block.AddComponent<FollowObject>();
    follower->target = bs::Ref<bs::GameObject>(&object());
    follower->speed = speed;
    follower->instanctly = false;
    follower->destroyObjectOnTargetOrDistance = false;
    follower->StartMoving();
}

void UFO::Drain(bs::GameObject& player) {
    // Every frame under the beam: at info level a single pass would fill the log.
    Ctx().log().Debug("UFO beam on " + player.Name());
    if (auto* status = player.GetComponent<PlayerStatus>()) status->DecreaseHealth(kBeamDamage);
}
