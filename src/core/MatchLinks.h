#pragma once
// Every call the match spine makes into the other subsystems (heads-up
// display, dialogs, the local player, the build tool, blocks, the game
// modes, the profile), in one place. The layers above are reached through the
// small interfaces they implement (LocalPlayerControl, MatchCharacter,
// MatchCamera, BuildTool, MatchBlock, ModeHandOver, PropDisguise) and the profile through
// SurvivalNews. Each call looks its component up and does nothing, with one
// debug line, when the scene has none.

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/Event.h"

namespace bs {
class Context;
class GameObject;
}  // namespace bs

namespace MatchLinks {

// ---- heads-up display and dialogs ----
void SetTime(bs::Context& ctx, int minutes, int seconds);
void ShowTopAlert(bs::Context& ctx, const std::string& str);
void ShowAlert(bs::Context& ctx, const std::string& title, const std::string& message);
void StartIconSorting(bs::Context& ctx);
void SetIconDisaster(bs::Context& ctx, const std::string& disaster);

// ---- the local player ----
void SpawnPlayerAt(bs::Context& ctx, const glm::vec3& position);
// Collision volume off, placed, collision volume on again.
void TeleportLocalCharacter(bs::Context& ctx, const glm::vec3& position);
void RespawnLocalPlayer(bs::Context& ctx);
void SpawnAsRandomProp(bs::Context& ctx);
void ObservePlayerBody(bs::Context& ctx, bs::GameObject& body);
// Player characters (objects with a player status) and blocks of the scene.
std::vector<bs::GameObject*> PlayerBodies(bs::Context& ctx);
std::vector<bs::GameObject*> Props(bs::Context& ctx);

// ---- the local build tool ----
void SetCanBuild(bs::Context& ctx, bool b);
void SetEnabledProps(bs::Context& ctx, bool b);
// Switches the build tool into build mode unless it is there already.
void OpenInventory(bs::Context& ctx);

// ---- hazards acting on what they touch; false when the object is not of that kind ----
bool KillPlayer(bs::GameObject& object);
// Only a character owned by this client takes the damage.
bool DamageOwnedPlayer(bs::GameObject& object, int damage);
bool KillProp(bs::GameObject& object);
bool DamageProp(bs::GameObject& object, int damage);
// Lowers only the block's general health: it wears away where it stands and is never knocked loose.
bool BurnProp(bs::GameObject& object, int damage);

// ---- a game mode that runs the match in the driver's place (Protector, prop hunt) ----
bool ModeTakesOver(bs::Context& ctx);
void ModePrepareForNewMatch(bs::Context& ctx);
// False when no mode of this room takes the end of a disaster.
bool ModeEndMatch(bs::Context& ctx);

// ---- what the local player earns by surviving: the profile listens (economy/LocalProfile) ----
struct SurvivalNews {
    // The local player survived the match's disasters: one more for the survived count.
    bs::Event<> matchSurvived;
    // ... and each of them (its class name) earns coins and XP, and one more for its own count.
    bs::Event<const std::string&, int, int> disasterSurvived;
};
// This client's news.
SurvivalNews& Survival(bs::Context& ctx);
// The reward of one survived disaster, through the reward effects into the profile.
void RewardSurvivor(bs::Context& ctx, const std::string& disaster, int coins, int xp);
// Adds one to the profile's survived count.
void CountSurvival(bs::Context& ctx);

}  // namespace MatchLinks
