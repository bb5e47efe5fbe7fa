/*
 * Turns one trigger contact into separate tries at a player and a block, with damage worked out at
 * the moment of contact.
 */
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
        .Field("stageConstantMultiplier", &HitCollider::stageConstantMultiplier)
        .Field("blockAmount", &HitCollider::blockAmount)
        .Field("loosensBlocks", &HitCollider::loosensBlocks);
});

int HitCollider::Damage() const {
    // With amount 40, a multiplier of 10 and stage 3, the damage is 40 + 30 = 70.
    return amount + (stageMultiplier ? stageConstantMultiplier * DisasterBehaviour::stage(Ctx()) : 0);
}

int HitCollider::BlockDamage() const {
    // 0 is a real setting, meaning no block damage; only negative values fall back to Damage().
    return blockAmount < 0 ? Damage() : blockAmount;
}

void HitCollider::OnTriggerEnter(bs::Collider& other) {
    HandleContact(other.object());
}

void HitCollider::HandleContact(bs::GameObject& other) {
    const int damage = Damage();
    // Returns before the destroy step too, so a skipped object never uses up the hazard.
    if (HazardContact::Skips(other)) return;
    MatchLinks::DamageOwnedPlayer(other, damage);
    const int blockDamage = BlockDamage();
    const bool hitProp = HazardContact::OnPropOrParent(other, [this, blockDamage](bs::GameObject& o) {
        return loosensBlocks ? MatchLinks::DamageProp(o, blockDamage) : MatchLinks::BurnProp(o, blockDamage);
    });
    // Reached for players and scenery alike: hitting either destroys a hazard with destroy set.
    if (!hitProp && destroy) Ctx().Destroy(&object());
}
