/*
 * Turns the network's connection callbacks, received only while the component is enabled, into
 * banners about other players and an overlay about this client, whose first state is read from the
 * network at start.
 */
#include "lobby/ConnectionNotices.h"

#include "core/MatchLinks.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"

BS_COMPONENT(ConnectionNotices, [](bs::TypeBuilder<ConnectionNotices>& t) {
    t.Field("reconnecting", &ConnectionNotices::reconnecting);
});

namespace {
// A nickname can be unset or empty; actor 3 without one is announced as "Player 3".
std::string NameOf(const bs::net::Player& player) {
    if (player.nickname && !player.nickname->empty()) return *player.nickname;
    return "Player " + std::to_string(player.actor);
}
}  // namespace

void ConnectionNotices::OnEnable() {
    if (auto* net = bs::net::Network::Of(Ctx())) net->AddCallbacks(this);
}

void ConnectionNotices::OnStart() {
    auto* net = bs::net::Network::Of(Ctx());
    ShowReconnecting(net && net->IsReconnecting());
}

void ConnectionNotices::OnDisable() {
    if (auto* net = bs::net::Network::Of(Ctx())) net->RemoveCallbacks(this);
}

void ConnectionNotices::OnPlayerAway(const bs::net::Player& player) {
    MatchLinks::ShowTopAlert(Ctx(), NameOf(player) + " lost connection");
}

void ConnectionNotices::OnPlayerBack(const bs::net::Player& player) {
    MatchLinks::ShowTopAlert(Ctx(), NameOf(player) + " is back");
}

void ConnectionNotices::OnReconnecting() {
    Ctx().log().Info("Reconnecting…");
    ShowReconnecting(true);
}

void ConnectionNotices::OnReconnected() {
    Ctx().log().Info("reconnected: back in the match as the same player");
    ShowReconnecting(false);
}

// Leaving ends the wait too: without this the overlay would stay up when the room is left before
// the reconnect succeeds.
void ConnectionNotices::OnLeftRoom() {
    ShowReconnecting(false);
}

void ConnectionNotices::ShowReconnecting(bool shown) {
    if (auto* overlay = reconnecting.Get()) overlay->SetActive(shown);
}
