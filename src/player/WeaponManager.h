#pragma once
// The gun of the local character: equips a weapon template in the right hand,
// binds the fire button, and turns each shot into a muzzle flash and a hit ray
// from the centre of the screen; a hit on another character becomes a damage
// call to that character's owner.

#include <string>

#include "core/NorrinBehaviour.h"
#include "platform/engine/Handle.h"

namespace bs {
class Animator;
class Context;
class GameObject;
}  // namespace bs

class PointerEvents;
class Weapon;

class WeaponManager : public NorrinBehaviour {
public:
    static constexpr float RANGE = 40.0f;
    // The flash under the body's weapon is never drawn (the weapon is hidden); it is cleared soon after.
    static constexpr double FLASH_LIFETIME = 0.5;
    // The one the player sees, at the muzzle of the gun in the first-person view, is a blink.
    static constexpr double HELD_FLASH_SECONDS = 0.08;

    bs::Ref<bs::GameObject> rightHand;
    bs::Ref<Weapon> currentWeapon;
    bs::Ref<bs::GameObject> firePoint;
    bs::Ref<bs::Animator> animator;

    // The manager of the local character (per client).
    static bs::Ref<WeaponManager>& staticWeaponManagerReference(bs::Context& ctx);

    void SwitchGun(const std::string& gunName);
    void PrepareFireButton();
    void FireParticle();
    void DamageRaycast();
    void Reload() {}
    // Whether the character shoots now (Fire held, or pressed for a single shot).
    bool Shooting() const;

    void OnStart() override;
    void OnDestroy() override;

private:
    bool OwnedHere() const;
    void SetShooting(bool shooting);
    void PlaceFirePoint(bs::GameObject& weapon);
    // The flash the player sees, at the muzzle of the gun in the first-person view.
    void FlashHeldWeapon();
    void TellHeldWeapon(const std::string& gunName);

    bs::Ref<PointerEvents> fireEvents_;  // what this manager added to the fire button
};
