/*
 * Writes the player count and the room's limit into the object's text on a one-second interval
 * that runs from start until destruction. Without a network or a text component a refresh leaves
 * things as they are.
 */
#include "lobby/RoomPlayersText.h"

#include "core/OwnedInterval.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/ui/Text.h"

BS_COMPONENT(RoomPlayersText);

void RoomPlayersText::OnStart() {
    updateInterval = StartOwnedInterval(*this, &RoomPlayersText::Refresh, 1.0f);
}

void RoomPlayersText::OnDestroy() {
    Norrin::Timers::Interval::Stop(updateInterval);
}

void RoomPlayersText::Refresh() {
    auto* net = bs::net::Network::Of(Ctx());
    auto* text = object().GetComponent<bs::Text>();
    if (!net || !text) return;
    text->text = std::to_string(net->PlayerList().size()) + "/" + std::to_string(net->RoomMaxPlayers());
}
