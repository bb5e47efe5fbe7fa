#pragma once
// The connection of one client to a room service, as the engine's Network
// needs it. The online implementation wraps RoomClient; offline mode needs none.

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/net/NetTypes.h"

namespace bs::net {

struct SessionEvent {
    enum class Kind {
        ConnectedToMaster,
        JoinedLobby,
        RoomList,
        CreatedRoom,
        JoinedRoom,
        LeftRoom,  // text: the server's reason when a person took this bot's place, else empty
        CreateRoomFailed,
        JoinRoomFailed,
        JoinRandomFailed,
        PlayerEntered,
        PlayerLeft,
        MasterSwitched,
        RoomProperties,
        Disconnected,
        Rpc,          // viewId, text = method, args, info
        Instantiate,  // viewId, text = template, position, rotation, group, args = data, info (creator)
        Destroy,      // viewId
        Stream,       // viewId, args, info
        Error,        // text: the server refused a request
        Notice,       // text: the server's words for the players (a restart coming)
        PlayerAway,   // player: lost its connection, its seat waits
        PlayerBack,   // player
        Reconnecting,  // this client lost its connection in a room and is taking its seat back
        Reconnected,   // back in its seat as the same player
    };
    Kind kind = Kind::Error;
    std::string text;
    int viewId = 0;
    CallInfo info;
    Args args;
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    int group = 0;
    PlayerInfo player;
    std::vector<RoomInfo> rooms;
    Properties properties;
};

class Session {
public:
    virtual ~Session() = default;
    virtual void Connect(const std::string& gameVersion, const std::optional<std::string>& nickname) = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    virtual bool IsConnecting() const = 0;
    virtual void JoinLobby() = 0;
    virtual bool InLobby() const = 0;
    virtual int CountOfPlayers() const = 0;
    virtual std::vector<RoomInfo> RoomList() const = 0;
    virtual void CreateRoom(const std::string& name, const RoomOptions& options) = 0;
    virtual void JoinRoom(const std::string& name) = 0;
    virtual void JoinOrCreateRoom(const std::string& name, const RoomOptions& options) = 0;
    virtual void JoinRandomRoom() = 0;
    virtual void LeaveRoom() = 0;
    virtual bool InRoom() const = 0;
    virtual std::string RoomName() const = 0;
    // The current room's player limit; 0 outside a room.
    virtual int RoomMaxPlayers() const { return 0; }
    virtual int LocalActor() const = 0;
    virtual int MasterActor() const = 0;
    virtual std::vector<PlayerInfo> Players() const = 0;
    virtual Properties RoomProperties() const = 0;
    virtual void SetRoomProperties(const Properties& changed) = 0;
    virtual void SetNickName(const std::string& nickname) = 0;
    // Said in every later create and join request (see Network::SetBot).
    virtual void SetBot(bool /*bot*/) {}
    virtual void CloseConnection(int actor) = 0;
    // Remote call; targetActor > 0 sends to that player only (target is then ignored).
    virtual void SendRpc(int viewId, const std::string& method, Target target, int targetActor,
                         const Args& args) = 0;
    // Announces a networked creation owned by this client; returns its new view id, 0 when refused.
    virtual int SendInstantiate(const std::string& templateName, const glm::vec3& position,
                                const glm::quat& rotation, int group, const Args& data) = 0;
    virtual void SendDestroy(int viewId) = 0;
    // Destroys every object this client created, in the room too.
    virtual void SendDestroyOwnObjects() = 0;
    virtual void SendStream(int viewId, const Args& values) = 0;
    // The app is back in the foreground after this many real seconds in the background, in which
    // the system may have stopped its network.
    virtual void Resumed(double /*awaySeconds*/) {}
    // Moves transport traffic; called once per frame before Poll.
    virtual void Service() = 0;
    // Sends what this frame queued; called at the end of every frame.
    virtual void Flush() {}
    // The next received event in arrival order; false when none is waiting.
    virtual bool Poll(SessionEvent& out) = 0;
};

}  // namespace bs::net
