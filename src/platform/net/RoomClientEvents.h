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

namespace event {

// RoomClient::RoomList() and PlayersOnServer() hold the new state.
struct RoomListUpdated {};
// This client created the room it is in; RoomJoined follows.
struct RoomCreated {};
struct RoomJoined {};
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
// Another player lost its connection; its seat waits for it.
struct PlayerAway {
    Player player;
};
struct PlayerBack {
    Player player;
};
// This client lost its connection in a room and is trying to take its seat back: the room view
// stays as it was until Rejoined, or RoomLeft and Closed once that is given up.
struct ConnectionInterrupted {
    std::string cause;
};
// Back in the seat as the same player; what was missed follows as ordinary events.
struct Rejoined {};

}  // namespace event

// What the room client hands out: the server's own message where it is the whole event, with
// a few of the client's own where it adds to one (a player as the room now sees it, a seat
// lost and taken back):
//   proto::Welcome            connected to the server
//   proto::Closed             the connection ended (closed by either side, timed out, refused,
//                             or a rejoin given up); comes after RoomLeft
//   proto::LobbyJoined
//   proto::RoomLeft           also when the connection drops or is closed while in a room; reason
//                             PlaceTaken: this client joined as a bot and a person took its place,
//                             and the connection stays up, out of any room
//   proto::RequestFailed      a create or join request failed
//   proto::RoomPropertiesChanged  (Null values were removed)
//   proto::RemoteCallEvent    a call of another player, or one the server gives back to this one
//   proto::ObjectCreated      a networked creation by another player (or replayed to a joiner)
//   proto::ObjectDestroyed    by its owner or the master client, or because its creator left
//   proto::StateStreamEvent
//   proto::Notice             the server's words for the players of the room (it has been logged)
//   proto::ErrorReply         the server refused a request of this client (it has been logged)
using RoomEvent =
    std::variant<proto::Welcome, proto::Closed, proto::LobbyJoined, event::RoomListUpdated, event::RoomCreated,
                 event::RoomJoined, proto::RoomLeft, proto::RequestFailed, event::PlayerEntered,
                 event::PlayerLeft, event::MasterClientSwitched, event::NicknameChanged,
                 proto::RoomPropertiesChanged, proto::RemoteCallEvent, proto::ObjectCreated,
                 proto::ObjectDestroyed, proto::StateStreamEvent, proto::ErrorReply, event::PlayerAway,
                 event::PlayerBack, event::ConnectionInterrupted, event::Rejoined, proto::Notice>;

}  // namespace bs::net
