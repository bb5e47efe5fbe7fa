#pragma once
// Notifications of a RoomClient, delivered one at a time by RoomClient::NextEvent() in the order
// the server sent them. When an event comes out, the client's view (room, players, master,
// lobby list) already includes it, and nothing that arrived after it.

#include <optional>
#include <string>
#include <variant>

#include "platform/net/NetTypes.h"
#include "protocol/Messages.h"

namespace bs::net {

// Who sent a remote call, as it stood when the call was dispatched.
struct Sender {
    int actor = 0;
    bool isMaster = false;
};

namespace event {

struct ConnectedToMaster {};
// The connection ended (closed by either side, timed out, or refused). Comes after RoomLeft.
struct Disconnected {
    std::string cause;
};
struct LobbyJoined {};
// RoomClient::RoomList() and PlayersOnServer() hold the new state.
struct RoomListUpdated {};
// This client created the room it is in; RoomJoined follows.
struct RoomCreated {};
struct RoomJoined {};
// Also when the connection drops or is closed while in a room. reason PlaceTaken: this client
// joined as a bot and a person took its place; the connection stays up, out of any room.
struct RoomLeft {
    proto::LeaveReason reason = proto::LeaveReason::Requested;
    std::string text;  // the server's words for an unasked leave
};
// A create or join request failed; request is CreateRoom, JoinRoom, JoinOrCreateRoom or
// JoinRandomRoom.
struct JoinFailed {
    proto::MsgType request = proto::MsgType::None;
    proto::FailReason reason = proto::FailReason::NotFound;
    std::string text;
};
struct PlayerEntered {
    Player player;
};
struct PlayerLeft {
    Player player;
};
struct MasterClientSwitched {
    Player newMaster;
};
struct NicknameChanged {
    Player player;
};
struct RoomPropertiesChanged {
    int actor = 0;                 // who wrote them
    proto::PropertyTable changed;  // Null values were removed
};
struct RemoteCallReceived {
    int viewId = 0;
    std::string method;
    proto::ValueList args;
    Sender sender;
};
// A networked creation by another player (or replayed to this joiner).
struct ObjectCreated {
    int creator = 0;
    proto::ObjectSpawn spawn;
};
// Destroyed by its owner or the master client, or because its creator left.
struct ObjectDestroyed {
    int viewId = 0;
};
struct StateReceived {
    int viewId = 0;
    int sender = 0;
    proto::ValueList values;
};
// Words from the server for the players of the room (it has been logged).
struct ServerNotice {
    std::string text;
};
// Another player lost its connection; its seat waits for it.
struct PlayerAway {
    Player player;
};
struct PlayerBack {
    Player player;
};
// This client lost its connection in a room and is trying to take its seat back: the room view
// stays as it was until Rejoined, or RoomLeft and Disconnected once that is given up.
struct ConnectionInterrupted {
    std::string cause;
};
// Back in the seat as the same player; what was missed follows as ordinary events.
struct Rejoined {};
// The server refused a request of this client (it has been logged).
struct RequestRefused {
    proto::MsgType request = proto::MsgType::None;
    proto::ErrorCode code = proto::ErrorCode::BadMessage;
    std::string text;
};

}  // namespace event

using RoomEvent =
    std::variant<event::ConnectedToMaster, event::Disconnected, event::LobbyJoined, event::RoomListUpdated,
                 event::RoomCreated, event::RoomJoined, event::RoomLeft, event::JoinFailed,
                 event::PlayerEntered, event::PlayerLeft, event::MasterClientSwitched, event::NicknameChanged,
                 event::RoomPropertiesChanged, event::RemoteCallReceived, event::ObjectCreated,
                 event::ObjectDestroyed, event::StateReceived, event::RequestRefused, event::PlayerAway,
                 event::PlayerBack, event::ConnectionInterrupted, event::Rejoined, event::ServerNotice>;

}  // namespace bs::net
