#include "disasters/HitCollider.h"

#include "core/DisasterBehaviour.h"
#include "core/MatchLinks.h"
#include "disasters/HazardContact.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/physics/Collider.h"

BS_COMPONENT(HitCollider, [](bs::TypeBuilder<HitCollider>& t) {
    t.Field("amount", &HitCollider::amount)
        .Field("destroy", &HitCollider::destroy)
        .Field("stageMultiplier", &HitCollider::stageMultiplier)
        .Field("stageConstantMultiplier", &HitCollider::stageConstantMultiplier);
});

int HitCollider::Damage() const {
    return amount + (stageMultiplier ? stageConstantMultiplier * DisasterBehaviour::stage(Ctx()) : 0);
}

void HitCollider::OnTriggerEnter(bs::Collider& other) {
    HandleContact(other.object());
}

void HitCollider::HandleContact(bs::GameObject& other) {
    const int damage = Damage();
    if (HazardContact::Skips(other)) return;
    MatchLinks::DamageOwnedPlayer(other, damage);
    const bool hitProp = HazardContact::OnPropOrParent(
        other, [damage](bs::GameObject& o) { return MatchLinks::DamageProp(o, damage); });
    if (!hitProp && destroy) Ctx().Destroy(&object());
}
