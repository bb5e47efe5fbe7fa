#include "disasters/RainCollider.h"

#include <algorithm>
#include <cmath>

#include "core/MultiTag.h"
#include "disasters/DAcidRain.h"
#include "disasters/HazardContact.h"
#include "disasters/RainPuddle.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/Collider.h"

BS_COMPONENT(RainCollider, [](bs::TypeBuilder<RainCollider>& t) {
    t.Field("puddleResource", &RainCollider::puddleResource);
});

namespace {

glm::ivec3 Cell(const glm::vec3& p, float cellSize) {
    return {static_cast<int>(std::floor(p.x / cellSize)),
            static_cast<int>(std::lround(p.y / RainCollider::kLevelBand)),
            static_cast<int>(std::floor(p.z / cellSize))};
}

}  // namespace

void RainCollider::OnTriggerEnter(bs::Collider& other) {
    HandleContact(other.object());
}

void RainCollider::HandleContact(bs::GameObject& other) {
    auto* net = bs::net::Network::Of(Ctx());
    if (!net || HazardContact::Skips(other)) return;
    if (!net->IsMasterClient()) {
        // The master's puddle for this drop arrives through the room; falling on through the
        // world until the clear, the drops of a long storm would pile up by the hundred.
        Ctx().Destroy(&object());
        return;
    }
    const glm::vec3 drop = transform().Position();
    const bs::Transform& hit = other.transform();
    const glm::vec3 at{drop.x, hit.Position().y + hit.LocalScale().y * 0.5f, drop.z};
    std::string error;
    if (const bs::ObjectDesc* desc = Ctx().resources().Template(puddleResource, error)) {
        const float footprint = std::max(desc->scale.x, desc->scale.z);
        if (footprint > 0.0f) ClearCell(at, footprint);
    }
    // A puddle template that grows by itself does so on every client; one that does not grows here.
    bs::GameObject* puddle = net->Instantiate(puddleResource, at, glm::quat(1, 0, 0, 0));
    if (puddle && !puddle->GetComponent<RainPuddle>()) puddle->AddComponent<RainPuddle>();
    Ctx().Destroy(&object());
}

// What hurts is a puddle appearing where someone stands: the new one still does, so the rain is
// as dangerous as before, while the one it replaces had already done its harm there.
void RainCollider::ClearCell(const glm::vec3& at, float cellSize) {
    auto* net = bs::net::Network::Of(Ctx());
    const glm::ivec3 cell = Cell(at, cellSize);
    for (MultiTag* tag : MultiTag::FindMultiTagsContainingTag(Ctx(), DAcidRain::kPuddleTag)) {
        bs::GameObject& old = tag->object();
        if (old.IsDestroying() || Cell(old.transform().Position(), cellSize) != cell) continue;
        auto* id = old.GetComponent<bs::net::NetworkIdentity>();
        const bool inRoom = net && id && id->viewId != 0;
        if (inRoom && !id->IsMine()) continue;  // another's to remove
        if (inRoom)
            net->Destroy(&old);
        else
            Ctx().Destroy(&old);
    }
}
