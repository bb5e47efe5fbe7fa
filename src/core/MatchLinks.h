#pragma once
// Every call the match spine makes into the other subsystems (heads-up
// display, dialogs, the local player, the build tool, blocks, the game
// modes, the profile), in one place. Each one looks its component up and does
// nothing, with one debug line, when the scene has none.

#include <string>
#include <vector>

#include <glm/vec3.hpp>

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

// ---- the reward of one survived disaster, through the reward effects into the profile ----
void RewardSurvivor(bs::Context& ctx, const std::string& disaster, int coins, int xp);
// Adds one to the profile's survived count.
void CountSurvival(bs::Context& ctx);

}  // namespace MatchLinks
