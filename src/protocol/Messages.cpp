/*
 * Gives log and error texts for message types and failure reasons. Both functions return string
 * literals, so callers may keep the pointers and need not free them, and both have a fallback for
 * values they do not know.
 */
#include "protocol/Messages.h"

namespace bs::proto {

// Looks the name up by the numeric value of the type, so the array must follow MsgType order, with
// slot 0 for no message.
const char* MessageName(MsgType type) {
    static constexpr const char* kNames[] = {
        "unknown message",
        "Hello",
        "SetNickname",
        "JoinLobby",
        "CreateRoom",
        "JoinRoom",
        "JoinOrCreateRoom",
        "JoinRandomRoom",
        "LeaveRoom",
        "SetRoomProperties",
        "CloseConnection",
        "RemoteCall",
        "CreateObject",
        "DestroyObject",
        "StateStream",
        "Welcome",
        "LobbyJoined",
        "RoomList",
        "RoomJoined",
        "RequestFailed",
        "PlayerJoined",
        "PlayerLeft",
        "MasterChanged",
        "PlayerNickname",
        "RoomPropertiesChanged",
        "RemoteCallEvent",
        "ObjectCreated",
        "ObjectDestroyed",
        "StateStreamEvent",
        "RoomLeft",
        "ErrorReply",
        "Closed",
        "HandOver",
        "PresentToken",
        "Notice",
        "ListRooms",
        "DestroyOwnObjects",
        "Rejoin",
        "Rejoined",
        "PlayerAway",
        "PlayerBack",
        "LocateRoom",
        "RoomLocation",
    };
    // Catches a missing or extra name but not two swapped ones; a new type needs its name at the
    // position of its value.
    static_assert(std::size(kNames) == kMessageTypeCount);
    const auto i = static_cast<size_t>(type);
    // Values past the table share the text of slot 0: with 43 entries, 42 gives "RoomLocation" and
    // 43 gives "unknown message".
    return i < kMessageTypeCount ? kNames[i] : kNames[0];
}

const char* FailReasonText(FailReason reason) {
    // There is no default label, so compilers that warn about unhandled enumerators can point out
    // a reason added without a text.
    switch (reason) {
        case FailReason::Full:
            return "the room is full";
        case FailReason::Closed:
            return "the room is closed";
        case FailReason::NotFound:
            return "no room of that name";
        case FailReason::AlreadyExists:
            return "a room of that name already exists";
        case FailReason::NoMatch:
            return "no open room to join";
        case FailReason::InvalidRequest:
            return "invalid room request";
        case FailReason::AlreadyInRoom:
            return "already in a room";
        case FailReason::ServerFull:
            return "the server takes no more rooms or players";
        case FailReason::Unreachable:
            return "the room's server could not be reached";
        case FailReason::SeatGone:
            return "no seat is held for this player any more";
        case FailReason::WrongSecret:
            return "wrong rejoin secret";
        case FailReason::SecretUsed:
            return "this rejoin secret has been used";
    }
    // Reached when the value matches no case, since an enum variable can hold a number that has no
    // enumerator.
    return "request failed";
}

}  // namespace bs::proto
