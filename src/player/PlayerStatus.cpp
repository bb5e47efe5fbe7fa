/*
 * Keeps a character's health on its owner's client and carries it through damage, death and
 * respawn. A remote shot enters at TakeDamageRpc, passes the sender, ownership and ShotRules
 * checks, and then shares DecreaseHealth with local damage; reaching 0 leads to Die. Die raises
 * the isDead flag, sets the death animation and starts a delayed switch to the preview camera.
 * Respawn hides that preview, asks the PlayerController for a new character and destroys this one
 * over the network. Copies owned by other clients mainly store the held weapon's name, which
 * ShotRules reads when their shots arrive.
 */
#include "player/PlayerStatus.h"

#include <algorithm>
#include <cstdint>

#include "core/GameResources.h"
#include "core/MultiTag.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/ui/Bar.h"
#include "platform/ui/Button.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"
#include "player/PlayerLinks.h"
#include "player/ShotRules.h"

namespace calls = bs::proto::calls;

BS_COMPONENT(PlayerStatus, [](bs::TypeBuilder<PlayerStatus>& t) {
    t.Field("maxHealth", &PlayerStatus::maxHealth)
        .Field("respawnButton", &PlayerStatus::respawnButton)
        .Field("test", &PlayerStatus::test)
        .Method("Respawn", &PlayerStatus::Respawn)
        .Listed();
});

namespace {
struct StatusStatics {
    bs::Ref<PlayerStatus> current;
};

// Prefers the registered controller and falls back to a lookup, so the preview can still be
// switched when no reference is set.
CameraController* LookController(bs::Context& ctx) {
    if (CameraController* c = CameraController::staticReference(ctx).Get()) return c;
    return CameraController::GetCameraController(ctx);
}

void SetPreviewShown(bs::Context& ctx, bool shown) {
    CameraController* look = LookController(ctx);
    bs::Camera* preview = look ? look->cameraPreview.Get() : nullptr;
    if (preview) preview->object().SetActive(shown);
}
}  // namespace

bs::Ref<PlayerStatus>& PlayerStatus::currentPlayerStatus(bs::Context& ctx) {
    return ctx.Global<StatusStatics>().current;
}

// A body without a network identity counts as not owned, so it takes no damage and never dies.
// WeaponManager::OwnedHere answers the opposite way for such a body.
bool PlayerStatus::IsOwned() const {
    const bs::net::NetworkIdentity* id = OwnIdentity();
    return id && id->IsMine();
}

void PlayerStatus::OnCreate() {
    // Registered at creation: a shot may arrive in the same batch as the character itself.
    if (bs::net::NetworkIdentity* id = OwnIdentity()) {
        id->Handle(calls::TakeDamageRpc, this, &PlayerStatus::TakeDamageRpc);
        id->Handle(calls::HoldWeaponRPC, this, &PlayerStatus::HoldWeaponRPC);
    }
}

void PlayerStatus::OnStart() {
    NorrinBehaviour::OnStart();
    if (!IsOwned()) return;
    bs::Context& ctx = Ctx();
    // Set only past the ownership check, so another player's copy never replaces the local
    // character here or in MatchCharacter.
    currentPlayerStatus(ctx) = bs::Ref<PlayerStatus>(this);
    MatchCharacter::Local(ctx) = currentPlayerStatus(ctx);
    if (bs::GameObject* holder = MultiTag::FindFirst(ctx, TAG_HEALTH_BAR)) {
        // The bar is looked for on the tagged object's first child, not on the tagged object
        // itself.
        bs::Transform* first = holder->transform().Child(0);
        healthBarComponent = bs::Ref<bs::Bar>(first ? first->Object().GetComponent<bs::Bar>() : nullptr);
    }
    if (healthBarComponent.Missing()) ctx.log().Debug("no health bar under the object tagged \"HealthBar\"");
    // Only paints a full bar; the stored health is left as it is. The bar must be found before
    // this, or nothing is drawn.
    SetHealth(maxHealth);
}

void PlayerStatus::RefreshHealthBar() {
    if (bs::Bar* bar = healthBarComponent.Get())
        bar->SetValue(static_cast<float>(health.Get()), static_cast<float>(maxHealth));
}

void PlayerStatus::SetHealth(int value) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires. With
    // maxHealth 100, a value of 130 shows as 100 and -5 shows as 0, which also calls Die.
    const int shown = std::clamp(value, 0, std::max(0, maxHealth));
    if (bs::Bar* bar = healthBarComponent.Get())
        bar->SetValue(static_cast<float>(shown), static_cast<float>(maxHealth));
    if (shown <= 0) Die();
}

void PlayerStatus::DecreaseHealth(int amount) {
    if (!IsOwned()) return;
    // Wide arithmetic: no amount from a hazard or a call can wrap the health around.
    const int64_t next = static_cast<int64_t>(health.Get()) - amount;
    // With health 30, an amount of 50 gives -20, stored as 0, and Die follows. With health 90 and
    // maxHealth 100, an amount of -20 gives 110, stored as 100.
    health = static_cast<int>(std::clamp<int64_t>(next, 0, std::max(0, maxHealth)));
    RefreshHealthBar();
    if (health.Get() <= 0) Die();
}

void PlayerStatus::TakeDamageRpc(const bs::net::CallInfo& info, int damage, int attackerID) {
    auto refuse = [&](const std::string& why) {
        const std::string line = "TakeDamageRpc on \"" + object().Name() + "\" from actor " +
                                 std::to_string(info.senderActor) + " ignored: " + why;
        bs::net::NetworkIdentity::WarnAboutSender(*this, info, line);
    };
    // The attacker's number is an argument the caller fills in, so it must match the actor that
    // the network layer reports as the sender.
    if (info.senderActor != attackerID) return refuse("it names attacker " + std::to_string(attackerID));
    if (!IsOwned()) return;
    // Comes last because an accepted hit is charged to the attacker's budget: call it once per
    // hit, and only on the owner's copy.
    if (auto why = ShotRules::Refusal(Ctx(), attackerID, damage, transform().Position())) return refuse(*why);
    // Stored before the damage, so the killer is already known when DecreaseHealth runs into Die.
    lastAttackerPlayerID = attackerID;
    DecreaseHealth(damage);
}

void PlayerStatus::TellHeldWeapon(const std::string& weapon) {
    // Set directly because the call goes to the others only, and HoldWeaponRPC ignores it on an
    // owned copy.
    heldWeapon = weapon;
    bs::net::NetworkIdentity* id = OwnIdentity();
    // Kept for joiners; each call replaces this body's earlier one in the room's store.
    if (id && IsOwned()) id->Send(calls::HoldWeaponRPC, bs::net::Target::OthersBuffered, weapon);
}

void PlayerStatus::HoldWeaponRPC(const bs::net::CallInfo&, const std::string& weapon) {
    if (!IsOwned()) heldWeapon = weapon;  // checked against the weapon templates when a hit comes
}

void PlayerStatus::Die() {
    // The isDead test makes death happen once: more damage at 0 health calls Die again, and
    // without it the death would be counted and announced each time.
    if (!IsOwned() || isDead) return;
    bs::Context& ctx = Ctx();
    isDead = true;
    // An instant kill leaves no health behind it, and the bar says so.
    health = 0;
    RefreshHealthBar();
    if (auto* anim = object().GetComponent<bs::Animator>())
        anim->SetBool(GameResources::AnimatorWords::WORD_DEATH, true);
    StartRoutine(PreviewRoutine());
    PlayerLinks::CountDeath(ctx);
    const int actor = PlayerLinks::LocalActor(ctx);
    PlayerLinks::SendLeaveList(ctx, actor);
    if (auto me = N_GetNetPlayerFromID(actor))
        N_ShowTopAlert("You die", *me);
    else
        ctx.log().Debug("no room player for this client; \"You die\" not shown");
    PlayerLinks::ShowInterstitial(ctx);
}

// Waits PREVIEW_DELAY, 4 seconds, after death, then removes the current camera's object before
// showing the preview. With no current camera it ends early and leaves the preview as it was.
bs::Routine PlayerStatus::PreviewRoutine() {
    co_await bs::Wait(PREVIEW_DELAY);
    bs::Context& ctx = Ctx();
    bs::Camera* camera = CameraController::currentCamera(ctx).Get();
    if (!camera) co_return;
    ctx.Destroy(&camera->object());
    SetPreviewShown(ctx, true);
}

void PlayerStatus::Respawn() {
    bs::Context& ctx = Ctx();
    SetPreviewShown(ctx, false);
    if (PlayerController* controller = PlayerController::GetPlayerController(ctx))
        controller->SpawnPlayer();
    else
        ctx.log().Debug("Respawn: no player controller in the scene");
    isDead = false;
    // Destroying this body comes last, after the controller has been asked for the replacement.
    PlayerLinks::DestroyNetworked(ctx, &object());
}

void PlayerStatus::OnFrame() {
    if (test) {
        DecreaseHealth(10);
        test = false;
    }
    if (respawnTrigger.Get()) {
        Respawn();
        respawnTrigger = false;
    }
}

bs::Routine PlayerStatus::CanRespawn() {
    co_await bs::Wait(PREVIEW_DELAY);
    canRespawn = true;
    bs::Button* button = respawnButton.Get();
    if (!button) co_return;
    button->object().SetActive(true);
    // Clears listeners left by earlier characters, so one click respawns once.
    button->onClick.RemoveAllListeners();
    // The listener holds a Ref instead of a bare pointer, since the button may outlive this
    // character; a click after that finds nothing and does nothing.
    bs::Ref<PlayerStatus> self(this);
    button->onClick.AddListener([self] {
        if (PlayerStatus* s = self.Get()) s->Respawn();
    });
}

bs::Routine PlayerStatus::RespawnEnumerator() {
    // Resumes once canRespawn is set, as CanRespawn does after its delay. It only removes the body
    // and spawns no replacement, unlike Respawn.
    co_await bs::WaitUntil([this] { return canRespawn.Get(); });
    PlayerLinks::DestroyNetworked(Ctx(), &object());
}
