/*
 * Passes the match's calls on to whatever component or interface can carry them out, looking the
 * receiver up anew each time, so no pointer is kept between calls. The hazard calls take the
 * touched object itself and report a miss through their return value instead of the log. Rewards
 * are raised as events on the SurvivalNews of the context, and whoever listens there credits them.
 */
#include "core/MatchLinks.h"

#include <string>

#include "core/BuildTool.h"
#include "core/Dialog.h"
#include "core/LocalPlayerControl.h"
#include "core/MatchBlock.h"
#include "core/MatchCamera.h"
#include "core/MatchCharacter.h"
#include "core/ModeHandOver.h"
#include "core/ModeManager.h"
#include "core/PropDisguise.h"
#include "core/RandomDisasterIcon.h"
#include "platform/engine/Context.h"
#include "platform/net/NetworkIdentity.h"

namespace {
// Debug level, because a scene without the receiver is an accepted case and the match goes on
// without that effect.
void Missing(bs::Context& ctx, const std::string& what) {
    ctx.log().Debug(what + ": not in this scene; skipped");
}

void NoProfile(bs::Context& ctx, const std::string& what) {
    ctx.log().Debug("no profile was opened on this client; " + what + " is not credited");
}

// The objects of the scene's components that implement an interface.
template <class Interface>
std::vector<bs::GameObject*> ObjectsOf(bs::Context& ctx) {
    std::vector<bs::GameObject*> objects;
    // The cast to a reference relies on the implementer also being a component; for any other
    // object it would throw std::bad_cast. Unlike FindEnabled, this applies no Enabled() test.
    for (Interface* found : ctx.FindObjectsOfType<Interface>())
        objects.push_back(&dynamic_cast<bs::Component&>(*found).object());
    return objects;
}
}  // namespace

namespace MatchLinks {

// ---------------------------------------------------------------- heads-up display and dialogs

void SetTime(bs::Context& ctx, int minutes, int seconds) {
    // Returning the call's void result ends the function here, so the line below runs only when no
    // display was found. The other forwarders use the same form.
    if (auto* hud = ctx.FindObjectOfType<ModeManager>()) return hud->SetTime(minutes, seconds);
    Missing(ctx, "ModeManager (clock text)");
}

void ShowTopAlert(bs::Context& ctx, const std::string& str) {
    if (auto* hud = ctx.FindObjectOfType<ModeManager>()) return hud->ShowTopAlert(str);
    Missing(ctx, "ModeManager (top alert \"" + str + "\")");
}

void ShowAlert(bs::Context& ctx, const std::string& title, const std::string& message) {
    // The dialog gets a callback that does nothing, as this alert needs no further setup from
    // here.
    Dialog::ShowAlert(ctx, title, message, [](Dialog&) {});
}

void StartIconSorting(bs::Context& ctx) {
    if (auto* icon = RandomDisasterIcon::GetRandomDisasterIcon(ctx)) return icon->StartSorting();
    Missing(ctx, "RandomDisasterIcon");
}

void SetIconDisaster(bs::Context& ctx, const std::string& disaster) {
    if (auto* icon = RandomDisasterIcon::GetRandomDisasterIcon(ctx)) return icon->SetDisaster(disaster);
    Missing(ctx, "RandomDisasterIcon");
}

// ---------------------------------------------------------------- the local player

void SpawnPlayerAt(bs::Context& ctx, const glm::vec3& position) {
    if (auto* controller = LocalPlayerControl::Of(ctx)) return controller->SpawnCharacterAt(position);
    Missing(ctx, "PlayerController (SpawnPlayer)");
}

void TeleportLocalCharacter(bs::Context& ctx, const glm::vec3& position) {
    auto* controller = LocalPlayerControl::Of(ctx);
    // Two cases end in the same log line: no controller at all, or a controller that returns false
    // because it has no character to place. The null test must come first, since the second test
    // calls through the pointer.
    if (!controller || !controller->TeleportCharacter(position)) Missing(ctx, "local character (teleport)");
}

void RespawnLocalPlayer(bs::Context& ctx) {
    // Uses the slot for the local character rather than a scene search, which could return another
    // player's character.
    if (auto* status = MatchCharacter::Local(ctx).Get()) return status->Respawn();
    Missing(ctx, "PlayerStatus (Respawn)");
}

void SpawnAsRandomProp(bs::Context& ctx) {
    if (auto* disguise = ctx.FindObjectOfType<PropDisguise>()) return disguise->SpawnRandomProp();
    Missing(ctx, "MPropController (SpawnRandomProp)");
}

void ObservePlayerBody(bs::Context& ctx, bs::GameObject& body) {
    auto* camera = MatchCamera::Of(ctx);
    if (!camera) return Missing(ctx, "CameraController");
    camera->ObserveBody(body);
}

std::vector<bs::GameObject*> PlayerBodies(bs::Context& ctx) {
    return ObjectsOf<MatchCharacter>(ctx);
}

std::vector<bs::GameObject*> Props(bs::Context& ctx) {
    return ObjectsOf<MatchBlock>(ctx);
}

// ---------------------------------------------------------------- the local build tool

void SetCanBuild(bs::Context& ctx, bool b) {
    if (auto* t = BuildTool::Of(ctx)) return t->SetCanBuild(b);
    Missing(ctx, "PropSpawner (canBuild)");
}

void SetEnabledProps(bs::Context& ctx, bool b) {
    if (auto* t = BuildTool::Of(ctx)) return t->SetEnabledProps(b);
    Missing(ctx, "PropSpawner (SetEnabledProps)");
}

void OpenInventory(bs::Context& ctx) {
    if (auto* t = BuildTool::Of(ctx)) return t->OpenInventory();
    Missing(ctx, "PropSpawner (Switch)");
}

// ---------------------------------------------------------------- hazards

bool KillPlayer(bs::GameObject& object) {
    // True tells that the object carries a character, not that it died: Die() takes effect only on
    // the copy owned by its client.
    auto* status = object.GetComponent<MatchCharacter>();
    if (!status) return false;
    status->Die();
    return true;
}

bool DamageOwnedPlayer(bs::GameObject& object, int damage) {
    auto* id = object.GetComponent<bs::net::NetworkIdentity>();
    auto* status = object.GetComponent<MatchCharacter>();
    // Ownership is tested before the damage, so when several clients notice the same hit, only the
    // owner's client applies it. False therefore also covers a character that belongs to someone
    // else.
    if (!id || !id->IsMine() || !status) return false;
    status->DecreaseHealth(damage);
    return true;
}

bool KillProp(bs::GameObject& object) {
    auto* block = object.GetComponent<MatchBlock>();
    if (!block) return false;
    block->Wreck();
    return true;
}

bool DamageProp(bs::GameObject& object, int damage) {
    auto* block = object.GetComponent<MatchBlock>();
    if (!block) return false;
    block->Batter(damage);
    return true;
}

bool BurnProp(bs::GameObject& object, int damage) {
    auto* block = object.GetComponent<MatchBlock>();
    if (!block) return false;
    block->Burn(damage);
    return true;
}

// ---------------------------------------------------------------- the game modes

bool ModeTakesOver(bs::Context& ctx) {
    return ModeHandOver::Active(ctx) != nullptr;
}

void ModePrepareForNewMatch(bs::Context& ctx) {
    if (ModeHandOver* mode = ModeHandOver::Active(ctx)) return mode->PrepareForNewMatch();
    Missing(ctx, "mode controller (PrepareForNewMatch)");
}

bool ModeEndMatch(bs::Context& ctx) {
    ModeHandOver* mode = ModeHandOver::Active(ctx);
    if (!mode) {
        Missing(ctx, "mode controller (EndMatch)");
        // The caller learns from false that nothing has handled the end of the disaster and that
        // it must do so itself.
        return false;
    }
    mode->EndMatch();
    return true;
}

// ---------------------------------------------------------------- rewards

SurvivalNews& Survival(bs::Context& ctx) {
    // Listeners and the two calls below meet only when they use the same context, since the events
    // live in its global storage.
    return ctx.Global<SurvivalNews>();
}

void RewardSurvivor(bs::Context& ctx, const std::string& disaster, int coins, int xp) {
    const auto& news = Survival(ctx).disasterSurvived;
    // Tested before Invoke so that a reward nobody receives leaves a trace in the log. The text
    // passed here becomes the middle of that line: "...; the reward for X is not credited".
    if (news.ListenerCount() == 0) return NoProfile(ctx, "the reward for " + disaster);
    news.Invoke(disaster, coins, xp);
}

void CountSurvival(bs::Context& ctx) {
    const auto& news = Survival(ctx).matchSurvived;
    // This event counts its listeners apart from disasterSurvived, so a listener on only one of
    // the two still leaves the other reported as not credited.
    if (news.ListenerCount() == 0) return NoProfile(ctx, "the survival");
    news.Invoke();
}

}  // namespace MatchLinks
