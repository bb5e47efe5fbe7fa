/*
 * Equips the local character's gun and turns presses of the fire button into shots. OnStart finds
 * the animator and the right hand, SwitchGun puts a weapon template into that hand and announces
 * its name through PlayerStatus, and PrepareFireButton binds listeners suited to that weapon. Each
 * shot runs FireParticle, which spawns the flashes and then casts the damage ray. A character hit
 * by the ray is not changed here: its owner gets a TakeDamageRpc and decides whether the hit
 * counts. The animator's shoot flag is the shared record of whether the character is firing.
 */
#include "player/WeaponManager.h"

#include <algorithm>
#include <limits>

#include "core/GameResources.h"
#include "core/MultiTag.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/ui/Button.h"
#include "player/CameraController.h"
#include "player/HitMarker.h"
#include "player/PlayerHands.h"
#include "player/PlayerLinks.h"
#include "player/PlayerStatus.h"
#include "player/PointerEvents.h"
#include "player/Weapon.h"

namespace calls = bs::proto::calls;

BS_COMPONENT(WeaponManager);

namespace {
using Words = GameResources::AnimatorWords;

struct WeaponStatics {
    bs::Ref<WeaponManager> reference;
};

// The maximum corner of the world bounding box of the weapon's first mesh.
glm::vec3 RendererMaxCorner(bs::GameObject& weapon) {
    auto* renderer = weapon.GetComponentInChildren<bs::render::MeshRenderer>(true);
    // A weapon without a mesh gets its own origin as the fire point.
    if (!renderer) return weapon.transform().Position();
    glm::vec3 min(0.0f), max(0.0f);
    bs::render::TransformedBounds(renderer->mesh, renderer->transform().LocalToWorld(), min, max);
    return max;
}

// The middle of the front face of the part that reaches furthest forward (the gun's +z).
glm::vec3 Muzzle(bs::GameObject& weapon) {
    // Bounds are measured in the weapon's own space, so "forward" stays its +z however the gun is
    // turned in the world.
    const glm::mat4 toWeapon = glm::inverse(weapon.transform().LocalToWorld());
    glm::vec3 muzzle(0.0f);
    float front = -std::numeric_limits<float>::infinity();
    for (auto* r : weapon.GetComponentsInChildren<bs::render::MeshRenderer>(true)) {
        glm::vec3 lo(0.0f), hi(0.0f);
        bs::render::TransformedBounds(r->mesh, toWeapon * r->transform().LocalToWorld(), lo, hi);
        // Only a part reaching strictly further replaces the choice, so the first of equals stays.
        // For parts ending at z 0.2 and 0.6 the second wins; if it spans x -0.1 to 0.3, the muzzle
        // lies at x 0.1. With no meshes the result is the weapon's origin.
        if (hi.z <= front) continue;
        front = hi.z;
        muzzle = glm::vec3((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, hi.z);
    }
    return weapon.transform().TransformPoint(muzzle);
}

}  // namespace

bs::Ref<WeaponManager>& WeaponManager::staticWeaponManagerReference(bs::Context& ctx) {
    return ctx.Global<WeaponStatics>().reference;
}

// A character without a network identity counts as local, so a shop or preview figure can still be
// given a gun.
bool WeaponManager::OwnedHere() const {
    const bs::net::NetworkIdentity* id = OwnIdentity();
    return !id || id->IsMine();
}

void WeaponManager::OnStart() {
    NorrinBehaviour::OnStart();
    if (!OwnedHere()) return;
    bs::Context& ctx = Ctx();
    staticWeaponManagerReference(ctx) = bs::Ref<WeaponManager>(this);
    animator = bs::Ref<bs::Animator>(object().GetComponent<bs::Animator>());
    rightHand = bs::Ref<bs::GameObject>(object().Find(GameResources::ObjectNames::OBJECT_NAME_RIGHT_HAND));
    // The order matters: SwitchGun needs the animator and hand found above, and PrepareFireButton
    // reads canHold from the weapon that SwitchGun equips.
    SwitchGun(PlayerLinks::CurrentWeapon(ctx));
    PrepareFireButton();
}

void WeaponManager::OnDestroy() {
    // The fire button outlives the character; what this manager bound to it goes with it.
    if (PointerEvents* events = fireEvents_.Get()) Ctx().Destroy(events);
}

// Replaces the gun in the hand. Every way out reports the result through TellHeldWeapon, with ""
// when nothing was equipped; a name left over from the old gun would have other clients check hits
// against a weapon no longer held.
void WeaponManager::SwitchGun(const std::string& gunName) {
    bs::Context& ctx = Ctx();
    bs::Animator* anim = animator.Get();
    // Reset before anything can fail, so an unsuccessful switch leaves the animator at gun type 0.
    if (anim) anim->SetInteger(Words::WORD_GUN_TYPE, 0);
    if (Weapon* old = currentWeapon.Get()) ctx.Destroy(&old->object());
    // Cleared at once, so a failed switch leaves no current weapon instead of one that is being
    // destroyed.
    currentWeapon.Reset();

    bs::GameObject* hand = rightHand.Get();
    if (!hand) {
        ctx.log().Warn("SwitchGun: the character has no right-hand joint; no weapon equipped");
        return TellHeldWeapon("");
    }
    bs::GameObject* gun = ctx.Instantiate(gunName, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), hand);
    if (!gun) return TellHeldWeapon("");  // the engine log names the missing template
    Weapon* weapon = gun->GetComponent<Weapon>();
    if (!weapon) {
        ctx.log().Error("SwitchGun: template \"" + gunName + "\" has no Weapon component");
        ctx.Destroy(gun);
        return TellHeldWeapon("");
    }
    gun->SetLayerRecursively(hand->Layer());  // the own body's gun stays out of the own camera too
    gun->transform().SetLocalPosition(weapon->localPosition);
    gun->transform().SetLocalEulerAngles(weapon->rotation);
    const glm::vec3 world = gun->transform().EulerAngles();
    ctx.log().Debug("weapon " + gunName + " world angles " + std::to_string(world.x) + ", " +
                    std::to_string(world.y) + ", " + std::to_string(world.z));
    if (anim) {
        anim->SetInteger(Words::WORD_GUN_TYPE, 0);
        anim->SetInteger(Words::WORD_GUN_TYPE, weapon->weaponAnimationType);
    }
    currentWeapon = bs::Ref<Weapon>(weapon);
    // Must follow the placement above, because the fire point is taken from the gun's world bounds
    // and then attached to it.
    PlaceFirePoint(*gun);
    // The body's gun stays hidden but keeps serving as the source of the damage number, the hold
    // setting and the fire point.
    gun->SetActive(false);
    // The template name itself is sent, since ShotRules::DamageOf looks the damage up under that
    // name.
    TellHeldWeapon(gunName);
}

void WeaponManager::TellHeldWeapon(const std::string& gunName) {
    if (!OwnIdentity()) return;  // a character outside the network (the shop's, a preview)
    if (auto* status = object().GetComponent<PlayerStatus>()) status->TellHeldWeapon(gunName);
}

// Computed once per equip. The corner belongs to a box aligned with the world axes, so where it
// lands on the gun depends on how the gun is turned at this moment.
void WeaponManager::PlaceFirePoint(bs::GameObject& weapon) {
    bs::GameObject* point = Ctx().CreateObject("FirePoint");
    // The corner is a world position, so it is applied before the point becomes the gun's child.
    point->transform().SetPosition(RendererMaxCorner(weapon));
    point->transform().SetParent(&weapon.transform(), true);
    firePoint = bs::Ref<bs::GameObject>(point);
}

// Without an animator this is false at all times, so a press weapon then fires on each press
// without waiting for a release.
bool WeaponManager::Shooting() const {
    const bs::Animator* anim = animator.Get();
    return anim && anim->GetBool(Words::WORD_SHOOT);
}

void WeaponManager::SetShooting(bool shooting) {
    if (bs::Animator* anim = animator.Get()) anim->SetBool(Words::WORD_SHOOT, shooting);
}

void WeaponManager::PrepareFireButton() {
    bs::Context& ctx = Ctx();
    bs::GameObject* holder = MultiTag::FindFirst(ctx, GameResources::Tags::TAG_BUTTON_FIRE);
    bs::Button* button = holder ? holder->GetComponent<bs::Button>() : nullptr;
    if (!button) {
        ctx.log().Debug("no fire button (multi-tag \"ButtonFire\" with a button) in the scene");
        return;
    }
    // Running this again first drops the component added earlier; otherwise one press would reach
    // two sets of listeners and fire twice.
    if (PointerEvents* old = fireEvents_.Get()) ctx.Destroy(old);
    auto* events = button->object().AddComponent<PointerEvents>();
    fireEvents_ = bs::Ref<PointerEvents>(events);
    bs::Ref<WeaponManager> self(this);
    const Weapon* weapon = currentWeapon.Get();
    // The mode is chosen here, once. SwitchGun does not rebind the button, so changing between a
    // hold and a press weapon takes another call of this method.
    if (weapon && weapon->canHold) {
        // Each hold event is a full shot with its own damage ray; the shoot flag only drives the
        // animation here and does not limit the rate.
        events->onHold.AddListener([self] {
            WeaponManager* m = self.Get();
            if (!m) return;
            m->FireParticle();
            if (!m->Shooting()) m->SetShooting(true);
        });
    } else {
        events->onPointerDown.AddListener([self] {
            WeaponManager* m = self.Get();
            // The flag stays set until the pointer is released, which limits a press weapon to one
            // shot per press.
            if (!m || m->Shooting()) return;
            m->SetShooting(true);
            m->FireParticle();
        });
    }
    events->onPointerUp.AddListener([self] {
        WeaponManager* m = self.Get();
        if (m && m->Shooting()) m->SetShooting(false);
    });
}

// The flashes are only for show: a missing weapon, fire point or flash template skips that part,
// and the ray is still cast.
void WeaponManager::FireParticle() {
    bs::Context& ctx = Ctx();
    if (Weapon* weapon = currentWeapon.Get()) {
        bs::GameObject* flash = ctx.Instantiate(GameResources::Resources::RESOURCE_FX_GUNFLASH,
                                                glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &weapon->object());
        if (flash) {
            if (bs::GameObject* point = firePoint.Get())
                flash->transform().SetPosition(point->transform().Position());
            // Under the inactive weapon the flash never runs its own timers; clear it here.
            ctx.Destroy(flash, FLASH_LIFETIME);
        }
    }
    FlashHeldWeapon();
    DamageRaycast();
}

// Uses the gun that PlayerHands shows, not currentWeapon, which is hidden. The flash is its child,
// so it follows the gun during its short life.
void WeaponManager::FlashHeldWeapon() {
    bs::Context& ctx = Ctx();
    const PlayerHands* hands = ctx.FindObjectOfType<PlayerHands>();
    bs::GameObject* held = hands ? hands->HeldWeapon() : nullptr;
    if (!held) return;  // dead, or a view without hands: nothing to see
    bs::GameObject* flash = ctx.Instantiate(GameResources::Resources::RESOURCE_FX_GUNFLASH, Muzzle(*held),
                                            held->transform().Rotation(), held);
    if (!flash) return;  // the engine logged why
    // Puts the flash on the gun's own layer, so cameras that select by layer treat both alike.
    flash->SetLayerRecursively(held->Layer());
    ctx.Destroy(flash, HELD_FLASH_SECONDS);
}

void WeaponManager::DamageRaycast() {
    bs::Context& ctx = Ctx();
    bs::Camera* camera = CameraController::currentCamera(ctx).Get();
    bs::PhysicsWorld* world = bs::PhysicsWorld::Of(ctx);
    if (!camera || !world) return;
    const bs::Screen& screen = ctx.screen();
    // The halves are whole pixels: 1280 by 720 aims at 640, 360, and a width of 1281 also gives
    // 640.
    const bs::Ray ray = camera->ScreenPointToRay(
        {static_cast<float>(screen.width / 2), static_cast<float>(screen.height / 2)});
    // Brings the colliders up to date with transforms moved since the last physics step, so the
    // ray meets bodies where they are now.
    world->SyncTransforms();
    // Other players' bodies are trigger volumes here (they must not shove this client's mover),
    // so the ray sees triggers; other volumes (water, hazards) do not stop a shot. The shot starts
    // inside the shooter's own body, which is never its target.
    const auto hits = world->RaycastAll(ray.origin, ray.direction, RANGE, bs::PhysicsWorld::kAllLayers,
                                        bs::QueryTriggers::Collide);
    // The first hit that is not skipped settles the shot, so the order of the hits matters. The
    // shooter's own body and triggers without a PlayerStatus are passed over.
    for (const bs::RaycastHit& hit : hits) {
        bs::GameObject* target = hit.object();
        if (!target || target == &object()) continue;
        auto* status = target->GetComponent<PlayerStatus>();
        if (!status && hit.collider && hit.collider->isTrigger) continue;
        auto* id = target->GetComponent<bs::net::NetworkIdentity>();
        // A solid object without a PlayerStatus, such as a wall, ends the shot here, so characters
        // later in the list are not hit through it.
        if (!status || !id) return;
        const int damage = currentWeapon ? currentWeapon->bulletDamage : 0;
        // Sent to the target's owner alone, who holds the real health. The local actor number goes
        // along because TakeDamageRpc compares it with the sender.
        id->SendTo(calls::TakeDamageRpc, id->OwnerActorNr(), damage, PlayerLinks::LocalActor(ctx));
        // Shown as soon as the call is sent, without waiting for the owner's answer, so a marker
        // does not prove that damage was taken.
        HitMarker::ShowHit(ctx);
        return;
    }
}
