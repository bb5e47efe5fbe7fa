#include "disasters/RainCollider.h"

#include "disasters/HazardContact.h"
#include "disasters/RainPuddle.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/physics/Collider.h"

BS_COMPONENT(RainCollider, [](bs::TypeBuilder<RainCollider>& t) {
    t.Field("puddleResource", &RainCollider::puddleResource);
});

void RainCollider::OnTriggerEnter(bs::Collider& other) {
    HandleContact(other.object());
}

void RainCollider::HandleContact(bs::GameObject& other) {
    auto* net = bs::net::Network::Of(Ctx());
    if (!net || !net->IsMasterClient() || HazardContact::Skips(other)) return;
    const glm::vec3 drop = transform().Position();
    const bs::Transform& hit = other.transform();
    const glm::vec3 at{drop.x, hit.Position().y + hit.LocalScale().y * 0.5f, drop.z};
    // A puddle template that grows by itself does so on every client; one that does not grows here.
    bs::GameObject* puddle = net->Instantiate(puddleResource, at, glm::quat(1, 0, 0, 0));
    if (puddle && !puddle->GetComponent<RainPuddle>()) puddle->AddComponent<RainPuddle>();
    Ctx().Destroy(&object());
}
