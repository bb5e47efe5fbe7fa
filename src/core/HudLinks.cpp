/*
 * Forwards requests from the HUD to the scene's match components and the room service. Each call
 * looks its component up again, so no pointer is kept here that a scene reload could leave
 * dangling. When the lookup fails, queries return an empty or false value and actions just log.
 */
#include "core/HudLinks.h"

#include "core/DisasterBehaviour.h"
#include "core/DisasterManager.h"
#include "core/HuntCountdown.h"
#include "core/LocalPlayerControl.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"

namespace HudLinks {

bool IsMasterClient(bs::Context& ctx) {
    auto* net = bs::net::Network::Of(ctx);
    return net && net->IsMasterClient();
}

std::optional<int> RoomPlayerCount(bs::Context& ctx) {
    auto* net = bs::net::Network::Of(ctx);
    // Nothing, rather than 0, lets callers tell "not in a room" from a count.
    if (!net || !net->InRoom()) return std::nullopt;
    return static_cast<int>(net->PlayerList().size());
}

std::string GameMode(bs::Context& ctx) {
    // The disasters answer with the room's mode; the gameplay scene always holds them.
    if (auto* disaster = ctx.FindObjectOfType<DisasterBehaviour>()) return disaster->GetGameMode();
    ctx.log().Debug("HudLinks: no disaster in the scene to read the game mode from");
    return "";
}

void LeaveRoomAndDisconnect(bs::Context& ctx) {
    auto* net = bs::net::Network::Of(ctx);
    if (!net) return ctx.log().Debug("HudLinks: no room service to leave");
    net->LeaveRoom();
    net->Disconnect();
}

int Stage(bs::Context& ctx) {
    return DisasterBehaviour::stage(ctx);
}

void SetStageLocally(bs::Context& ctx, int stage) {
    // stage() yields a reference, so this writes the shared value directly; no remote call is
    // sent, and the driver's own stage member is not assigned.
    DisasterBehaviour::stage(ctx) = stage;
}

std::vector<std::string> DisasterPool(bs::Context&) {
    return {DisasterManager::disasters.begin(), DisasterManager::disasters.end()};
}

std::optional<std::vector<std::string>> CurrentDisasters(bs::Context& ctx) {
    DisasterManager* driver = DisasterManager::GetDisasterManager(ctx);
    if (!driver) return std::nullopt;
    // Returns a copy; an empty list means the driver exists but holds no disasters.
    return driver->currentDisasters;
}

void StartPropHuntCountdown(bs::Context& ctx) {
    if (auto* hunt = ctx.FindObjectOfType<HuntCountdown>()) return hunt->StartCountdown();
    ctx.log().Debug("HudLinks: no prop hunt controller to start");
}

bs::GameObject* LocalCharacterBody(bs::Context& ctx) {
    LocalPlayerControl* controller = LocalPlayerControl::Of(ctx);
    return controller ? controller->AnimatedBody() : nullptr;
}

void ShowLoadingOverlay(bs::Context& ctx) {
    LocalPlayerControl* controller = LocalPlayerControl::Of(ctx);
    // The controller is tested first, so a missing one and one that reports failure share the same
    // log line.
    if (!controller || !controller->ShowLoadingOverlay())
        ctx.log().Debug("HudLinks: no loading overlay to show");
}

}  // namespace HudLinks
