#pragma once
// Every place where the match HUD and the debug panel reach the other match
// components (driver, disasters, player controller, prop hunt, room service).
// A lookup that finds nothing answers "not available" and logs at debug level.

#include <optional>
#include <string>
#include <vector>

namespace bs {
class Context;
class GameObject;
}  // namespace bs

namespace HudLinks {

// True on the master client; a client without a room service plays alone and decides alone.
bool IsMasterClient(bs::Context& ctx);
// The players in the room, or nothing outside a room.
std::optional<int> RoomPlayerCount(bs::Context& ctx);
// The room's game mode name ("Classic", "Ultra", "Protector", "Prop Hunt"); "" outside a room.
std::string GameMode(bs::Context& ctx);
// Leaves the room and disconnects from the room service.
void LeaveRoomAndDisconnect(bs::Context& ctx);

// The shared stage that the disasters read, and a change of it on this client only.
int Stage(bs::Context& ctx);
void SetStageLocally(bs::Context& ctx, int stage);
// The names the driver draws disasters from.
std::vector<std::string> DisasterPool(bs::Context& ctx);
// The class names of the current cycle's disasters, or nothing without a driver.
std::optional<std::vector<std::string>> CurrentDisasters(bs::Context& ctx);

// Starts the prop hunt countdown of the scene's prop hunt controller, if there is one.
void StartPropHuntCountdown(bs::Context& ctx);
// The animated body of the local character, or nullptr.
bs::GameObject* LocalCharacterBody(bs::Context& ctx);
// Shows the local player controller's loading overlay.
void ShowLoadingOverlay(bs::Context& ctx);

}  // namespace HudLinks
