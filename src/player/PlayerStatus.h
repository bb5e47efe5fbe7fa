#pragma once
// Health, death and respawn of a character. Every copy of a character carries
// one, but only the copy owned by this client acts: on other clients it stays
// inert, so a hazard touching someone else's character changes nothing here.

#include <string>

#include "core/MatchCharacter.h"
#include "core/NorrinBehaviour.h"
#include "platform/engine/Handle.h"
#include "platform/store/SafeValue.h"

namespace bs {
class Bar;
class Button;
class Context;
}  // namespace bs

class PlayerStatus : public NorrinBehaviour, public MatchCharacter {
public:
    bs::store::SafeValue<int> health{100};
    int maxHealth = 100;
    bool isDead = false;
    int lastAttackerPlayerID = 0;
    // The weapon template this body holds, as its owner last said ("" for none): every copy
    // knows it, so a hit from this body is checked against the weapon in its hand.
    std::string heldWeapon;
    bs::Ref<bs::Bar> healthBarComponent;
    bs::Ref<bs::Button> respawnButton;
    bs::store::SafeValue<bool> canRespawn{false};
    // Diagnostic switches, checked every frame.
    bs::store::SafeValue<bool> respawnTrigger{false};
    bool test = false;

    static constexpr const char* TAG_HEALTH_BAR = "HealthBar";
    static constexpr float PREVIEW_DELAY = 4.0f;

    // The status of the local player's current character (per client).
    static bs::Ref<PlayerStatus>& currentPlayerStatus(bs::Context& ctx);

    // Damage; a negative amount heals. Only the owning client acts.
    void DecreaseHealth(int amount) override;
    // The remote call of another player's shot; counts only when the attacker sent it.
    void TakeDamageRpc(const bs::net::CallInfo& info, int damage, int attackerID);
    // Tells every copy (and later joiners) which weapon this body holds now; by its owner.
    void TellHeldWeapon(const std::string& weapon);
    void HoldWeaponRPC(const bs::net::CallInfo& info, const std::string& weapon);
    void Die() override;
    // Shows a value on the health bar (without storing it) and dies at 0.
    void SetHealth(int value);
    void Respawn() override;
    bs::Routine CanRespawn();
    bs::Routine RespawnEnumerator();
    void DecreaseHealthBar(int) {}
    void RestoreHealthBar() {}
    void SetCanRespawn(bool) {}

    // Whether this copy belongs to this client (and so may act).
    bool IsOwned() const;

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    bs::Routine PreviewRoutine();
    void RefreshHealthBar();
};
