#pragma once
// Notifications of the room service. A component that wants them derives from
// this and registers with Network::AddCallbacks (and removes itself when disabled).

#include <string>
#include <vector>

#include "platform/net/NetTypes.h"

namespace bs::net {

class NetworkCallbacks {
public:
    virtual ~NetworkCallbacks() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnJoinedLobby() {}
    virtual void OnRoomListUpdate(const std::vector<RoomInfo>& /*rooms*/) {}
    virtual void OnCreatedRoom() {}
    virtual void OnJoinedRoom() {}
    // Also delivered when the connection drops while in a room.
    virtual void OnLeftRoom() {}
    // This client joined as a bot and a person took its place in the full room; OnLeftRoom
    // follows. The connection stays up, out of any room.
    virtual void OnPlaceTaken(const std::string& /*reason*/) {}
    virtual void OnCreateRoomFailed(const std::string& /*reason*/) {}
    virtual void OnJoinRoomFailed(const std::string& /*reason*/) {}
    virtual void OnJoinRandomFailed(const std::string& /*reason*/) {}
    virtual void OnPlayerEnteredRoom(const Player& /*player*/) {}
    virtual void OnPlayerLeftRoom(const Player& /*player*/) {}
    virtual void OnMasterClientSwitched(const Player& /*newMaster*/) {}
    virtual void OnRoomPropertiesUpdate(const Properties& /*changed*/) {}
    virtual void OnDisconnected(const std::string& /*cause*/) {}
    // Words from the server for the players of the room (a restart coming).
    virtual void OnServerNotice(const std::string& /*text*/) {}
    // Another player lost its connection; its seat waits for it a while. OnPlayerBack when it
    // is back as the same player, OnPlayerLeftRoom when the wait is over.
    virtual void OnPlayerAway(const Player& /*player*/) {}
    virtual void OnPlayerBack(const Player& /*player*/) {}
    // This client lost its connection inside the room and is taking its seat back: the room and
    // the scene stay. OnReconnected once back as the same player, or OnLeftRoom and
    // OnDisconnected when that is given up.
    virtual void OnReconnecting() {}
    virtual void OnReconnected() {}
};

}  // namespace bs::net
