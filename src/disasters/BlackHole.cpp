#include "disasters/BlackHole.h"

#include "core/FollowObject.h"
#include "core/MultiTag.h"
#include "disasters/UFO.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"

BS_COMPONENT(BlackHole);

void BlackHole::OnEnable() {
    targetObjects.clear();
    // Pulling adds components; collect first so the scene list is not walked while it changes.
    std::vector<bs::GameObject*> pulled;
    for (const auto& o : Ctx().Objects()) {
        if (o->IsDestroying() || !o->ActiveInHierarchy() || !o->GetComponent<bs::Rigidbody>()) continue;
        if (o->CompareTag(kProtectedTag)) continue;
        // The object a Protector room defends is anchored, as it is against every other hazard
        // that would carry it off.
        if (const MultiTag* tags = o->GetComponent<MultiTag>();
            tags && tags->Contains(UFO::kProtectedObjectTag))
            continue;
        pulled.push_back(o.get());
    }
    for (bs::GameObject* o : pulled) Pull(*o);
}

void BlackHole::Pull(bs::GameObject& o) {
    bs::Ref<PlayerStatus> status(o.GetComponent<PlayerStatus>());
    auto* follower = o.AddComponent<FollowObject>();
    follower->target = bs::Ref<bs::GameObject>(&object());
    follower->speed = status ? kPlayerSpeed : kObjectSpeed;
    follower->instanctly = false;
    follower->destroyObjectOnTargetOrDistance = false;
    follower->distanceForDestroy = kArrivalDistance;
    // A pull that ends any other way than by the release (the body destroyed) costs the player's life.
    follower->actionOnRemoval = [status] {
        if (PlayerStatus* s = status.Get()) s->Die();
    };
    follower->StartMoving();
    targetObjects.emplace_back(&o);
    // The local character walks and falls through its mover, which would cancel the pull.
    if (PlayerController* controller = PlayerController::GetPlayerController(Ctx());
        controller && controller->CharacterObject() == &o)
        controller->carried = true;
}

FollowObject* BlackHole::FollowerOf(const bs::GameObject& o) const {
    for (FollowObject* f : o.GetComponents<FollowObject>())
        if (f->target.Get() == &object()) return f;
    return nullptr;
}

void BlackHole::OnDisable() {
    for (const bs::Ref<bs::GameObject>& ref : targetObjects) {
        bs::GameObject* o = ref.Get();
        FollowObject* follower = o ? FollowerOf(*o) : nullptr;
        if (!follower) continue;
        follower->actionOnRemoval = [] {};
        Ctx().Destroy(follower);
    }
    targetObjects.clear();
    if (PlayerController* controller = PlayerController::GetPlayerController(Ctx()))
        controller->carried = false;
}
