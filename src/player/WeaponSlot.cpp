/*
 * Fills a weapon slot from the equipped weapons table and equips its weapon on a click. On start
 * the slot index is turned into a weapon name, a preview of that weapon goes into the image on the
 * first child, and the button is wired up. A click stores the slot's weapon as the current one and
 * hands it to the local weapon manager if there is one.
 */
#include "player/WeaponSlot.h"

#include "core/GameResources.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/RawImage.h"
#include "player/PlayerLinks.h"
#include "player/WeaponManager.h"

BS_COMPONENT(WeaponSlot, [](bs::TypeBuilder<WeaponSlot>& t) {
    t.Field("slotIndex", &WeaponSlot::slotIndex).Field("weaponID", &WeaponSlot::weaponID);
});

namespace {
// The table entry of a slot; "" for a slot outside the table.
std::string SlotWeapon(bs::Context& ctx, int slot) {
    const auto& weapons = GameResources::Game::WEAPONS(ctx);
    if (slot < 0 || slot >= static_cast<int>(weapons.size())) return "";
    return weapons[static_cast<size_t>(slot)];
}
}  // namespace

void WeaponSlot::OnStart() {
    bs::Context& ctx = Ctx();
    // The table decides: a name set on the component beforehand is overwritten.
    weaponID = SlotWeapon(ctx, slotIndex);
    if (weaponID.empty() || !ctx.resources().HasTemplate(weaponID)) return;  // a blank, inert slot
    bs::Transform* first = transform().Child(0);
    bs::RawImage* image = first ? first->Object().GetComponent<bs::RawImage>() : nullptr;
    if (image) {
        image->texture = PlayerLinks::RenderPreview(ctx, weaponID, PREVIEW_SIZE, glm::vec4(0.0f));
        if (image->texture) image->color = glm::vec4(1.0f);  // a blank slot's image stays clear
    }
    bs::Button* button = object().GetComponent<bs::Button>();
    if (!button) button = object().AddComponent<bs::Button>();
    // Cleared first, so running the setup again does not stack a second equip on one click.
    button->onClick.RemoveAllListeners();
    // The listener holds a handle, not a bare pointer, and does nothing once it stops resolving.
    bs::Ref<WeaponSlot> self(this);
    button->onClick.AddListener([self] {
        if (WeaponSlot* s = self.Get()) s->Equip();
    });
}

void WeaponSlot::Equip() {
    bs::Context& ctx = Ctx();
    std::string& current = PlayerLinks::CurrentWeapon(ctx);
    // Looked up again at click time, so a table changed since OnStart is followed.
    current = SlotWeapon(ctx, slotIndex);
    if (WeaponManager* manager = WeaponManager::staticWeaponManagerReference(ctx).Get())
        manager->SwitchGun(current);
    else
        ctx.log().Debug("weapon slot: no weapon manager on a local character");
}
