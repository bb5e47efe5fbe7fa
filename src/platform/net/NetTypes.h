#pragma once
// Vocabulary of the room service as the game sees it.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "protocol/Calls.h"
#include "protocol/Messages.h"

namespace bs::net {

// Who a remote call goes to.
enum class Target {
    All,             // runs at once on the sender, and on the others when they receive it
    AllBuffered,     // as All, and replayed to players who join later
    MasterClient,    // the master client only (the sender included when it is the master)
    Others,          // everyone but the sender
    OthersBuffered,  // as Others, and replayed to later joiners
    AllViaServer,    // everyone, the sender included, when the server echoes it
};

using ByteArray = std::vector<uint8_t>;
// One argument of a remote call, or one value of a state stream.
using Arg = std::variant<int, float, bool, std::string, ByteArray, std::vector<int>, std::vector<float>,
                         std::vector<std::string>>;
using Args = std::vector<Arg>;

// The name of the type an Arg holds ("int", "float", ...), for log lines.
const char* ArgTypeName(const Arg& a);
// An Arg as the wire carries it, and back: false for a wire value the game never sends (null, table).
proto::Value ToWire(const Arg& a);
bool FromWire(const proto::Value& v, Arg& out);

// A player of the room as this client sees it.
struct Player {
    int actor = 0;  // the player's number in the room, which calls name it by
    std::optional<std::string> nickname;  // absent when never set, which differs from ""
    bool isMaster = false;
    bool isLocal = false;
    bool isBot = false;   // joined as a bot (its own word)
    bool isAway = false;  // lost its connection; its seat waits for it
};

// Rooms as the wire describes them: a room's properties, the options it is made with (a
// maxPlayers of 0 takes the server's limit), and a room of the lobby's list.
using Properties = proto::PropertyTable;
using RoomOptions = proto::RoomOptions;
using RoomInfo = proto::RoomInfo;

// Who may send a remote call: part of its declaration (protocol/Calls.h), checked in the one
// place that dispatches calls, before any handler runs (also when the sender runs it itself).
using MaySend = proto::MaySend;

// Who sent a remote call or stream record, as the server tells it.
struct CallInfo {
    int senderActor = 0;
    bool senderIsMaster = false;
    bool local = false;  // ran on the sender itself
};

}  // namespace bs::net
