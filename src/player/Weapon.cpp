/*
 * Registers the weapon's fields by name so that templates can set them; ShotRules applies the same
 * setters to learn each weapon's damage.
 */
#include "player/Weapon.h"

#include "platform/engine/ComponentRegistry.h"

BS_COMPONENT(Weapon, [](bs::TypeBuilder<Weapon>& t) {
    t.Field("localPosition", &Weapon::localPosition)
        .Field("rotation", &Weapon::rotation)
        .Field("bulletDamage", &Weapon::bulletDamage)
        .Field("weaponAnimationType", &Weapon::weaponAnimationType)
        .Field("canHold", &Weapon::canHold)
        .Field("cameraDepthLocalPosition", &Weapon::cameraDepthLocalPosition);
});
