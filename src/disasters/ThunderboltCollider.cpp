/*
 * Turns trigger contacts into local effects and then removes the parent bolt. Each contact that is
 * not skipped spawns the explosion and the sound and starts its own RemoveBolt routine, while
 * struck_ limits the light to the first one.
 */
#include "disasters/ThunderboltCollider.h"

#include "core/MultiTag.h"
#include "disasters/HazardContact.h"
#include "disasters/LightningBolt.h"
#include "disasters/LocalSpawn.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/Collider.h"

BS_COMPONENT(ThunderboltCollider, [](bs::TypeBuilder<ThunderboltCollider>& t) {
    t.Field("explosion", &ThunderboltCollider::explosion);
});

void ThunderboltCollider::OnTriggerEnter(bs::Collider& other) {
    if (HazardContact::Skips(other.object())) return;
    bs::Context& ctx = Ctx();
    const glm::vec3 here = transform().Position();
    LocalSpawn::WithOwnRotation(ctx, explosion, here);
    ctx.Instantiate(kThunderSound, here);
    if (!struck_) {
        // One bolt of light per strike, however many contacts follow it.
        struck_ = true;
        // Created as an object of its own rather than under the bolt, so removing the bolt does
        // not take the light with it.
        bs::GameObject* light = ctx.CreateObject("Lightning");
        light->transform().SetPosition(here);
        light->AddComponent<LightningBolt>();
    }
    StartRoutine(RemoveBolt());
}

bs::Routine ThunderboltCollider::RemoveBolt() {
    co_await bs::Wait(kRemoveDelay);
    bs::GameObject* bolt = object().Parent();
    auto* tags = bolt ? bolt->GetComponent<MultiTag>() : nullptr;
    // Without kBoltTag on the parent nothing is removed, so a collider placed under some other
    // object does not delete that object.
    if (!tags || !tags->Contains(kBoltTag)) co_return;
    // Only the owner may remove a networked object from the room; every copy goes here at once.
    auto* id = bolt->GetComponent<bs::net::NetworkIdentity>();
    if (auto* net = bs::net::Network::Of(Ctx()); net && id && id->IsMine()) net->Destroy(bolt);
    Ctx().Destroy(bolt);
}
