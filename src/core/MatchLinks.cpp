#include "core/MatchLinks.h"

#include <string>

#include "building/Prop.h"
#include "building/PropSpawner.h"
#include "core/Dialog.h"
#include "core/ModeHandOver.h"
#include "core/ModeManager.h"
#include "core/RandomDisasterIcon.h"
#include "economy/RewardSpawner.h"
#include "economy/SharedPrefsManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/CharacterController.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"

namespace {
void Missing(bs::Context& ctx, const std::string& what) {
    ctx.log().Debug(what + ": not in this scene; skipped");
}
}  // namespace

namespace MatchLinks {

// ---------------------------------------------------------------- heads-up display and dialogs

void SetTime(bs::Context& ctx, int minutes, int seconds) {
    if (auto* hud = ctx.FindObjectOfType<ModeManager>()) return hud->SetTime(minutes, seconds);
    Missing(ctx, "ModeManager (clock text)");
}

void ShowTopAlert(bs::Context& ctx, const std::string& str) {
    if (auto* hud = ctx.FindObjectOfType<ModeManager>()) return hud->ShowTopAlert(str);
    Missing(ctx, "ModeManager (top alert \"" + str + "\")");
}

void ShowAlert(bs::Context& ctx, const std::string& title, const std::string& message) {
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
    if (auto* controller = PlayerController::GetPlayerController(ctx))
        return static_cast<void>(controller->SpawnPlayer(position.x, position.y, position.z));
    Missing(ctx, "PlayerController (SpawnPlayer)");
}

void TeleportLocalCharacter(bs::Context& ctx, const glm::vec3& position) {
    auto* controller = PlayerController::GetPlayerController(ctx);
    auto* mover = controller ? controller->character.Get() : nullptr;
    if (!mover) return Missing(ctx, "local character (teleport)");
    mover->SetEnabled(false);
    mover->object().transform().SetPosition(position);
    mover->SetEnabled(true);
}

void RespawnLocalPlayer(bs::Context& ctx) {
    if (auto* status = PlayerStatus::currentPlayerStatus(ctx).Get()) return status->Respawn();
    Missing(ctx, "PlayerStatus (Respawn)");
}

void SpawnAsRandomProp(bs::Context& ctx) {
    // The prop hunt's local side is reached by its class name and its bindable SpawnRandomProp.
    bs::Component* controller = ctx.FindByClassName("MPropController");
    const bs::ComponentType* type = bs::ComponentRegistry::Global().Find("MPropController");
    const bs::MethodInfo* spawn = type ? type->FindMethod("SpawnRandomProp") : nullptr;
    if (!controller || !spawn) return Missing(ctx, "MPropController (SpawnRandomProp)");
    spawn->invoke(*controller, bs::Value());
}

void ObservePlayerBody(bs::Context& ctx, bs::GameObject& body) {
    auto* camera = CameraController::GetCameraController(ctx);
    if (!camera) return Missing(ctx, "CameraController");
    camera->observerMode = true;
    camera->thirdViewMode = true;
    camera->AssignPlayerBody(&body);
}

std::vector<bs::GameObject*> PlayerBodies(bs::Context& ctx) {
    std::vector<bs::GameObject*> bodies;
    for (PlayerStatus* status : ctx.FindObjectsOfType<PlayerStatus>()) bodies.push_back(&status->object());
    return bodies;
}

std::vector<bs::GameObject*> Props(bs::Context& ctx) {
    std::vector<bs::GameObject*> props;
    for (Prop* prop : ctx.FindObjectsOfType<Prop>()) props.push_back(&prop->object());
    return props;
}

// ---------------------------------------------------------------- the local build tool

void SetCanBuild(bs::Context& ctx, bool b) {
    if (auto* t = PropSpawner::GetPropSpawner(ctx)) return void(t->canBuild = b);
    Missing(ctx, "PropSpawner (canBuild)");
}

void SetEnabledProps(bs::Context& ctx, bool b) {
    if (auto* t = PropSpawner::GetPropSpawner(ctx)) return t->SetEnabledProps(b);
    Missing(ctx, "PropSpawner (SetEnabledProps)");
}

void OpenInventory(bs::Context& ctx) {
    auto* t = PropSpawner::GetPropSpawner(ctx);
    if (!t) return Missing(ctx, "PropSpawner (Switch)");
    if (!t->buildMode) t->Switch();
}

// ---------------------------------------------------------------- hazards

bool KillPlayer(bs::GameObject& object) {
    auto* status = object.GetComponent<PlayerStatus>();
    if (!status) return false;
    status->Die();
    return true;
}

bool DamageOwnedPlayer(bs::GameObject& object, int damage) {
    auto* id = object.GetComponent<bs::net::NetworkIdentity>();
    auto* status = object.GetComponent<PlayerStatus>();
    if (!id || !id->IsMine() || !status) return false;
    status->DecreaseHealth(damage);
    return true;
}

bool KillProp(bs::GameObject& object) {
    auto* prop = object.GetComponent<Prop>();
    if (!prop) return false;
    prop->GeneralHealth(0);
    return true;
}

bool DamageProp(bs::GameObject& object, int damage) {
    auto* prop = object.GetComponent<Prop>();
    if (!prop) return false;
    prop->KinematicHealth(prop->KinematicHealth() - static_cast<float>(damage));
    prop->GeneralHealth(prop->GeneralHealth() - static_cast<float>(damage));
    return true;
}

bool BurnProp(bs::GameObject& object, int damage) {
    auto* prop = object.GetComponent<Prop>();
    if (!prop) return false;
    prop->GeneralHealth(prop->GeneralHealth() - static_cast<float>(damage));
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
        return false;
    }
    mode->EndMatch();
    return true;
}

// ---------------------------------------------------------------- rewards

void RewardSurvivor(bs::Context& ctx, const std::string& disaster, int coins, int xp) {
    const glm::vec3 middle = RewardSpawner::ScreenMiddle(ctx);
    RewardSpawner::N_SpawnCoinsAt(ctx, middle, coins);
    RewardSpawner::N_SpawnXPAt(ctx, middle, xp);
    SharedPrefsManager::IncreaseInt(ctx, disaster, 1);
}

void CountSurvival(bs::Context& ctx) {
    SharedPrefsManager::Survived(ctx, SharedPrefsManager::Survived(ctx) + 1);
}

}  // namespace MatchLinks
