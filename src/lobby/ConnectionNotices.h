#pragma once
// Tells the players of the match about lost connections: a banner when another player's
// connection goes ("NAME lost connection", its seat waits for it) and when it is back, and
// "Reconnecting…" over the match while this client's own connection is being mended.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetworkCallbacks.h"

class ConnectionNotices : public bs::Component, public bs::net::NetworkCallbacks {
public:
    bs::Ref<bs::GameObject> reconnecting;  // shown over the match while this client reconnects

    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

    void OnPlayerAway(const bs::net::Player& player) override;
    void OnPlayerBack(const bs::net::Player& player) override;
    void OnReconnecting() override;
    void OnReconnected() override;
    void OnLeftRoom() override;

private:
    void ShowReconnecting(bool shown);
};
