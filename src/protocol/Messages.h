#pragma once
// Every message of the room service, with its payload beside its type.
//
// A message is [type byte][payload]; its fields are written in the order its Fields() lists them
// (see MessageCodec.h for the field encodings). A packet is a run of frames, each a varint length
// followed by one message. Everything travels on the reliable ordered channel except StateStream
// and StateStreamEvent, which use the unreliable sequenced one.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "protocol/Limits.h"
#include "protocol/Value.h"

namespace bs::proto {

enum class Channel : uint8_t { Reliable = 0, Unreliable = 1 };

// Who receives a remote call. The sender runs All and AllBuffered itself at once, so the server
// gives those to the others only; AllViaServer comes back to the sender too. MasterClient and
// Player reach that one player, whoever it is (the sender included).
enum class Target : uint8_t { All, AllBuffered, AllViaServer, MasterClient, Others, OthersBuffered, Player };
inline constexpr bool IsBuffered(Target t) {
    return t == Target::AllBuffered || t == Target::OthersBuffered;
}

// Why a create or join request failed.
enum class FailReason : uint8_t {
    Full,            // the room has its maximum number of players
    Closed,          // the room is not open
    NotFound,        // no room of that name for this game version
    AlreadyExists,   // create with a name in use
    NoMatch,         // random join found no open, visible room with a free place
    InvalidRequest,  // empty name, player limit or properties out of range
    AlreadyInRoom,   // leave the current room first
    ServerFull,      // the server holds its maximum number of rooms, or its players; or this
                     // client asks too often, or its address made its share of rooms (the text says)
    Unreachable,     // the server a hand-over pointed to could not be reached (said by the client)
    // Rejoin only:
    SeatGone,     // no seat is held for that actor: its time ran out, it was released or the room closed
    WrongSecret,  // the secret is not the seat's
    SecretUsed,   // the secret was good once and has been used: a rejoin gets a new one
};
const char* FailReasonText(FailReason reason);

// Why this client is out of its room.
enum class LeaveReason : uint8_t {
    Requested,   // it asked to leave
    PlaceTaken,  // it joined as a bot, and a person who joined the full room took its place
};

// Why the server refused any other request.
enum class ErrorCode : uint8_t {
    BadMessage,     // undecodable, or a field out of its range
    WrongState,     // not allowed before Hello, outside a room, or inside one
    NotMaster,      // only the master client may do this
    NotOwner,       // only the object's owner (or the master client) may do this
    NoSuchObject,   // no networked object with that view id in the room
    NoSuchPlayer,   // no other player with that actor number in the room
    LimitExceeded,  // the room's replay store, object count or property space is full
};

enum class MsgType : uint8_t {
    None = 0,  // in replies: the request could not be identified
    // client to server
    Hello,
    SetNickname,
    JoinLobby,
    CreateRoom,
    JoinRoom,
    JoinOrCreateRoom,
    JoinRandomRoom,
    LeaveRoom,
    SetRoomProperties,
    CloseConnection,
    RemoteCall,
    CreateObject,
    DestroyObject,
    StateStream,
    // server to client
    Welcome,
    LobbyJoined,
    RoomList,
    RoomJoined,
    RequestFailed,
    PlayerJoined,
    PlayerLeft,
    MasterChanged,
    PlayerNickname,
    RoomPropertiesChanged,
    RemoteCallEvent,
    ObjectCreated,
    ObjectDestroyed,
    StateStreamEvent,
    RoomLeft,
    ErrorReply,
    Closed,
    // hand-over between service loops (and, later, nodes)
    HandOver,      // server to client
    PresentToken,  // client to server
    // server to client
    Notice,
    // client to server
    ListRooms,
    DestroyOwnObjects,
    // held seats
    Rejoin,      // client to server
    Rejoined,    // server to client
    PlayerAway,  // server to client
    PlayerBack,  // server to client
    // where a room lives
    LocateRoom,    // client to server
    RoomLocation,  // server to client
};
const char* MessageName(MsgType type);
// What a member sends inside its room on the reliable channel: both sides count these for a rejoin.
inline constexpr bool IsRoomMessage(MsgType t) {
    return t == MsgType::SetRoomProperties || t == MsgType::CloseConnection || t == MsgType::RemoteCall ||
           t == MsgType::CreateObject || t == MsgType::DestroyObject || t == MsgType::LeaveRoom ||
           t == MsgType::DestroyOwnObjects;
}
inline constexpr Channel ChannelOf(MsgType t) {
    return t == MsgType::StateStream || t == MsgType::StateStreamEvent ? Channel::Unreliable
                                                                       : Channel::Reliable;
}

// Highest valid value of each enum the decoder reads (a byte above it is a decode error).
template <class E>
struct EnumLimit;
template <>
struct EnumLimit<Target> {
    static constexpr uint8_t kMax = static_cast<uint8_t>(Target::Player);
};
template <>
struct EnumLimit<FailReason> {
    static constexpr uint8_t kMax = static_cast<uint8_t>(FailReason::SecretUsed);
};
template <>
struct EnumLimit<LeaveReason> {
    static constexpr uint8_t kMax = static_cast<uint8_t>(LeaveReason::PlaceTaken);
};
template <>
struct EnumLimit<ErrorCode> {
    static constexpr uint8_t kMax = static_cast<uint8_t>(ErrorCode::LimitExceeded);
};
template <>
struct EnumLimit<MsgType> {
    static constexpr uint8_t kMax = static_cast<uint8_t>(MsgType::RoomLocation);
};

using Vec3 = std::array<float, 3>;
using Quat = std::array<float, 4>;  // x, y, z, w

// ---- parts of messages ----

struct RoomOptions {
    int32_t maxPlayers = 0;  // 0: the server's limit, kMaxPlayersPerRoom
    bool visible = true;     // listed in the lobby and found by random join
    bool open = true;        // joinable at all
    PropertyTable properties;
    std::vector<std::string> lobbyKeys;  // properties shown in the lobby's room list
    template <class V>
    void Fields(V& v) {
        v(maxPlayers), v(visible), v(open), v(properties), v.Names(lobbyKeys);
    }
};

struct PlayerInfo {
    int32_t actor = 0;
    std::optional<std::string> nickname;  // absent when never set, which differs from ""
    bool bot = false;                     // joined as a bot: its own word, in its room request
    bool away = false;                    // lost its connection; its seat is held (see Rejoin)
    template <class V>
    void Fields(V& v) {
        v(actor), v.Name(nickname), v(bot), v(away);
    }
};

struct RoomInfo {
    std::string name;
    int32_t playerCount = 0;
    int32_t maxPlayers = 0;
    bool open = true;
    bool visible = true;
    PropertyTable lobbyProperties;
    template <class V>
    void Fields(V& v) {
        v.Name(name), v(playerCount), v(maxPlayers), v(open), v(visible), v(lobbyProperties);
    }
};

// A networked creation. The creator picks viewId from its own range. A room object stays when
// its creator leaves and is controlled by the master client; any other object is its creator's.
struct ObjectSpawn {
    int32_t viewId = 0;
    std::string templateName;
    Vec3 position{};
    Quat rotation{0, 0, 0, 1};
    uint8_t group = 0;  // interest group
    bool roomObject = false;
    ValueList data;  // instantiation data
    template <class V>
    void Fields(V& v) {
        v(viewId), v.Name(templateName), v(position), v(rotation), v(group), v(roomObject), v(data);
    }
};

// ---- client to server ----

// First message of a connection. Players of different game versions never see each other.
// Answered by Welcome, or by Closed when the protocol versions differ.
struct Hello {
    static constexpr MsgType kType = MsgType::Hello;
    uint32_t protocolVersion = kProtocolVersion;
    std::string gameVersion;
    std::optional<std::string> nickname;
    template <class V>
    void Fields(V& v) {
        v(protocolVersion), v.Name(gameVersion), v.Name(nickname);
    }
};

// Sets or clears the nickname; the other room members get PlayerNickname.
struct SetNickname {
    static constexpr MsgType kType = MsgType::SetNickname;
    std::optional<std::string> nickname;
    template <class V>
    void Fields(V& v) {
        v.Name(nickname);
    }
};

// Enters the default lobby: answered by LobbyJoined and the first page of the room list
// (RoomList), then that page's changes.
struct JoinLobby {
    static constexpr MsgType kType = MsgType::JoinLobby;
    template <class V>
    void Fields(V&) {}
};

// The lobby's room list comes in pages of kRoomsPerLobbyPage rooms, in the order of their names,
// and a lobby member sees one page at a time: page 0 after JoinLobby, another when it asks for
// it. The server never sends a whole list of every room (there may be a hundred thousand),
// and random joins need none (JoinRandomRoom: the server picks).
// Shows page `page` (from 0) instead: answered by a RoomList with reset holding that page (the
// last page when there are fewer), then its changes. Asked again within a quarter of a second,
// the answer waits for the lobby's next update. Protocol version 5 brought pages: before, the
// lobby sent every room.
struct ListRooms {
    static constexpr MsgType kType = MsgType::ListRooms;
    int32_t page = 0;
    template <class V>
    void Fields(V& v) {
        v(page);
    }
};

// Places and bots. Every create or join request ends with `bot`: the sender says whether it is
// a bot, and that is the only way a member comes to be one (no request marks another player).
// Every member learns it in PlayerInfo. A room with all its places taken refuses a bot, and a
// person too when none of its members is a bot. A person asking for a full room by name
// (JoinRoom, JoinOrCreateRoom) that holds a bot is let in: the bot that joined last leaves
// first, as if it had left by itself (its objects destroyed, PlayerLeft, MasterChanged when it
// was master), and is sent RoomLeft(PlaceTaken); then the person joins. The rule is the room's
// own, so it holds wherever a hand-over took the request. A random join looks for a free place
// only.

// Answered by RoomJoined (created) or RequestFailed.
struct CreateRoom {
    static constexpr MsgType kType = MsgType::CreateRoom;
    std::string name;
    RoomOptions options;
    bool bot = false;
    template <class V>
    void Fields(V& v) {
        v.Name(name), v(options), v(bot);
    }
};

// Answered by RoomJoined or RequestFailed.
struct JoinRoom {
    static constexpr MsgType kType = MsgType::JoinRoom;
    std::string name;
    bool bot = false;
    template <class V>
    void Fields(V& v) {
        v.Name(name), v(bot);
    }
};

// Joins the room of that name, or creates it with the options when there is none.
struct JoinOrCreateRoom {
    static constexpr MsgType kType = MsgType::JoinOrCreateRoom;
    std::string name;
    RoomOptions options;
    bool bot = false;
    template <class V>
    void Fields(V& v) {
        v.Name(name), v(options), v(bot);
    }
};

// Joins an open, visible room with a free place, else RequestFailed(NoMatch).
struct JoinRandomRoom {
    static constexpr MsgType kType = MsgType::JoinRandomRoom;
    bool bot = false;
    template <class V>
    void Fields(V& v) {
        v(bot);
    }
};

// Answered by RoomLeft.
struct LeaveRoom {
    static constexpr MsgType kType = MsgType::LeaveRoom;
    template <class V>
    void Fields(V&) {}
};

// Merges into the room's properties (a Null value removes its key); every member, the sender
// included, gets RoomPropertiesChanged. Any member may write.
struct SetRoomProperties {
    static constexpr MsgType kType = MsgType::SetRoomProperties;
    PropertyTable properties;
    template <class V>
    void Fields(V& v) {
        v(properties);
    }
};

// Master client only: closes the connection of the player with that actor number.
struct CloseConnection {
    static constexpr MsgType kType = MsgType::CloseConnection;
    int32_t actor = 0;
    template <class V>
    void Fields(V& v) {
        v(actor);
    }
};

// A call of method on the object viewId; targetActor names the receiver when target is Player.
// The game's methods and their argument types are declared in protocol/Calls.h; the server
// relays a call without reading its arguments.
struct RemoteCall {
    static constexpr MsgType kType = MsgType::RemoteCall;
    int32_t viewId = 0;
    std::string method;
    Target target = Target::All;
    int32_t targetActor = 0;
    ValueList args;
    template <class V>
    void Fields(V& v) {
        v(viewId), v.Name(method), v(target), v(targetActor), v(args);
    }
};

// Networked creation; the others get ObjectCreated, and so does every later joiner.
struct CreateObject {
    static constexpr MsgType kType = MsgType::CreateObject;
    ObjectSpawn spawn;
    template <class V>
    void Fields(V& v) {
        v(spawn);
    }
};

// Networked destruction, allowed to the owner and to the master client.
struct DestroyObject {
    static constexpr MsgType kType = MsgType::DestroyObject;
    int32_t viewId = 0;
    template <class V>
    void Fields(V& v) {
        v(viewId);
    }
};

// Networked destruction of every object the sender created (room objects aside), as if it had left:
// others are told ObjectDestroyed for each and joiners are given none of them. A client sends it
// before the whole room loads its scene again. One request against the sender's budget.
struct DestroyOwnObjects {
    static constexpr MsgType kType = MsgType::DestroyOwnObjects;
    template <class V>
    void Fields(V&) {}
};

// One record of an object's state stream, from its owner (unreliable channel).
struct StateStream {
    static constexpr MsgType kType = MsgType::StateStream;
    int32_t viewId = 0;
    ValueList values;
    template <class V>
    void Fields(V& v) {
        v(viewId), v(values);
    }
};

// ---- server to client ----

// Answer to Hello: the connection is ready. players: players of this game version on the server.
// roomsElsewhere: rooms of this server may live on another loop or node than this connection's,
// so a join by name goes best through LocateRoom (protocol version 8).
struct Welcome {
    static constexpr MsgType kType = MsgType::Welcome;
    uint32_t protocolVersion = kProtocolVersion;
    int32_t players = 0;
    bool roomsElsewhere = false;
    template <class V>
    void Fields(V& v) {
        v(protocolVersion), v(players), v(roomsElsewhere);
    }
};

struct LobbyJoined {
    static constexpr MsgType kType = MsgType::LobbyJoined;
    int32_t players = 0;
    template <class V>
    void Fields(V& v) {
        v(players);
    }
};

// The page of the lobby's room list that the member looks at. One with reset replaces the
// receiver's list; the others (a page too large for one message goes on in more, and changes
// follow) update it: rooms are added or replaced by name, removed names are dropped. Every one
// says which page it is, how many pages there are and how many rooms they hold together.
struct RoomList {
    static constexpr MsgType kType = MsgType::RoomList;
    bool reset = false;
    int32_t playersOnServer = 0;
    std::vector<RoomInfo> rooms;
    std::vector<std::string> removed;
    int32_t page = 0;
    int32_t pageCount = 1;
    int32_t roomCount = 0;
    template <class V>
    void Fields(V& v) {
        v(reset), v(playersOnServer), v(rooms), v.Names(removed), v(page), v(pageCount), v(roomCount);
    }
};

// The receiver is in the room now. Followed by the room's replay (creations, buffered calls,
// destroyed scene objects) in sending order, before any live traffic.
// rejoinSecret and seatSeconds: see Rejoin (seatSeconds 0: this server holds no seats).
struct RoomJoined {
    static constexpr MsgType kType = MsgType::RoomJoined;
    std::string name;
    bool created = false;
    int32_t localActor = 0;
    int32_t masterActor = 0;
    RoomOptions options;
    std::vector<PlayerInfo> players;  // in actor order, the receiver included
    std::string rejoinSecret;
    float seatSeconds = 0;
    template <class V>
    void Fields(V& v) {
        v.Name(name), v(created), v(localActor), v(masterActor), v(options), v(players), v.Name(rejoinSecret),
            v(seatSeconds);
    }
};

// A create or join request (request: its type) failed.
struct RequestFailed {
    static constexpr MsgType kType = MsgType::RequestFailed;
    MsgType request = MsgType::None;
    FailReason reason = FailReason::NotFound;
    std::string text;
    template <class V>
    void Fields(V& v) {
        v(request), v(reason), v.Text(text);
    }
};

struct PlayerJoined {
    static constexpr MsgType kType = MsgType::PlayerJoined;
    PlayerInfo player;
    template <class V>
    void Fields(V& v) {
        v(player);
    }
};

// Comes after the ObjectDestroyed of the leaver's objects, and before MasterChanged.
struct PlayerLeft {
    static constexpr MsgType kType = MsgType::PlayerLeft;
    int32_t actor = 0;
    template <class V>
    void Fields(V& v) {
        v(actor);
    }
};

struct MasterChanged {
    static constexpr MsgType kType = MsgType::MasterChanged;
    int32_t actor = 0;
    template <class V>
    void Fields(V& v) {
        v(actor);
    }
};

struct PlayerNickname {
    static constexpr MsgType kType = MsgType::PlayerNickname;
    int32_t actor = 0;
    std::optional<std::string> nickname;
    template <class V>
    void Fields(V& v) {
        v(actor), v.Name(nickname);
    }
};

// actor: who wrote them. properties: the changes (Null: removed).
struct RoomPropertiesChanged {
    static constexpr MsgType kType = MsgType::RoomPropertiesChanged;
    int32_t actor = 0;
    PropertyTable properties;
    template <class V>
    void Fields(V& v) {
        v(actor), v(properties);
    }
};

struct RemoteCallEvent {
    static constexpr MsgType kType = MsgType::RemoteCallEvent;
    int32_t sender = 0;
    int32_t viewId = 0;
    std::string method;
    ValueList args;
    template <class V>
    void Fields(V& v) {
        v(sender), v(viewId), v.Name(method), v(args);
    }
};

struct ObjectCreated {
    static constexpr MsgType kType = MsgType::ObjectCreated;
    int32_t creator = 0;
    ObjectSpawn spawn;
    template <class V>
    void Fields(V& v) {
        v(creator), v(spawn);
    }
};

struct ObjectDestroyed {
    static constexpr MsgType kType = MsgType::ObjectDestroyed;
    int32_t viewId = 0;
    template <class V>
    void Fields(V& v) {
        v(viewId);
    }
};

// A state record relayed from the object's owner (unreliable channel).
struct StateStreamEvent {
    static constexpr MsgType kType = MsgType::StateStreamEvent;
    int32_t sender = 0;
    int32_t viewId = 0;
    ValueList values;
    template <class V>
    void Fields(V& v) {
        v(sender), v(viewId), v(values);
    }
};

// Answer to LeaveRoom; or, unasked, to a bot whose place a person took (text says so). The
// connection stays, out of any room and out of the lobby; what that bot still sends for the room
// it left is dropped without a reply until its next create or join request.
struct RoomLeft {
    static constexpr MsgType kType = MsgType::RoomLeft;
    LeaveReason reason = LeaveReason::Requested;
    std::string text;
    template <class V>
    void Fields(V& v) {
        v(reason), v.Text(text);
    }
};

// A request other than create/join was refused (request: its type, None when undecodable).
struct ErrorReply {
    static constexpr MsgType kType = MsgType::ErrorReply;
    MsgType request = MsgType::None;
    ErrorCode code = ErrorCode::BadMessage;
    std::string text;
    template <class V>
    void Fields(V& v) {
        v(request), v(code), v.Text(text);
    }
};

// The server closes this connection (kicked by the master client, protocol version, no Hello).
// Any room is left; the transport disconnects once this has been delivered.
struct Closed {
    static constexpr MsgType kType = MsgType::Closed;
    std::string reason;
    template <class V>
    void Fields(V& v) {
        v.Text(reason);
    }
};

// ---- hand-over ----
//
// A room lives on exactly one service loop (one thread, one socket) of one server node. When
// CreateRoom, JoinRoom, JoinOrCreateRoom or JoinRandomRoom is for a room that lives, or will live,
// elsewhere, the server answers with HandOver instead of RoomJoined or RequestFailed. The client
// then opens a second connection to host:port, says Hello there, sends PresentToken and repeats
// its request word for word; it keeps the first connection until that request is answered, and
// goes back to it (with the failure) when the other side refuses or cannot be reached. A token is
// good once, at the loop it names, for kHandOverSeconds; a request that came with a valid token
// is never handed over again.
struct HandOver {
    static constexpr MsgType kType = MsgType::HandOver;
    MsgType request = MsgType::None;  // the request to repeat there
    std::string host;                 // "": the host this connection goes to
    uint32_t port = 0;
    std::string token;
    template <class V>
    void Fields(V& v) {
        v(request), v.Name(host), v(port), v.Name(token);
    }
};

// First message after Hello on a connection made for a hand-over. An unknown or expired token is
// answered with ErrorReply(BadMessage) and the repeated request is handled as any other.
struct PresentToken {
    static constexpr MsgType kType = MsgType::PresentToken;
    std::string token;
    template <class V>
    void Fields(V& v) {
        v.Name(token);
    }
};

// ---- the server's own words ----

// Unasked, to the members of a room: something the players should know about the server, shown
// in the match's top banner. A server draining before a restart sends "This server restarts
// soon" to every member as the drain starts; its rooms play on until they empty.
struct Notice {
    static constexpr MsgType kType = MsgType::Notice;
    std::string text;
    template <class V>
    void Fields(V& v) {
        v.Text(text);
    }
};

// ---- held seats (protocol version 7) ----
//
// A member whose connection is lost (it timed out or the transport dropped it; not one that left,
// was closed or whose place a person took) keeps its seat for the server's player time-to-live:
// its actor number, objects and buffered calls stay, the seat counts toward the room's size, and
// the others get PlayerAway. The master role passes on at once as if it had left. When the time
// runs out, or what it missed passes the server's budget for it, the seat is released as if the
// player had left (ObjectDestroyed of its objects, PlayerLeft, ...).
//
// RoomJoined gives the member a rejoin secret (128 random bits, in hex) and the time-to-live. The
// client that lost its connection connects again, says Hello and sends Rejoin with the secret; the
// server answers Rejoined, with a new secret, and the member is in its room again as the same
// actor, its scene as it left it: no RoomJoined, no replay. The others get PlayerBack. A Rejoin
// with the seat's secret while the server still counts the old connection as up (the link came
// back before that was found lost) takes the seat over: the old connection gets Closed.
//
// Nothing is lost on the way in either direction. Both sides count their reliable messages of the
// seat: the server every reliable message it queued for the seat after RoomJoined (Rejoined and
// what it resends are not counted again), the client every room message it sent on the reliable
// channel while in the room (IsRoomMessage). Each keeps the last seconds of what it sent, and all of it while the seat is
// held. Rejoin says how many messages of the seat the client received, Rejoined how many the server
// received; each side then sends again what the other lacks, in order, before anything new.
//
// A wrong, used or expired secret is answered by RequestFailed(Rejoin) with WrongSecret, SecretUsed
// or SeatGone; so is a rejoin whose missed messages the server no longer has (SeatGone: the seat is
// released). The client then goes its way as a player who left the room.
struct Rejoin {
    static constexpr MsgType kType = MsgType::Rejoin;
    std::string room;
    int32_t actor = 0;
    std::string secret;
    uint32_t received = 0;  // messages of the seat this client got
    template <class V>
    void Fields(V& v) {
        v.Name(room), v(actor), v.Name(secret), v(received);
    }
};

// Followed by what the client missed, then live traffic.
struct Rejoined {
    static constexpr MsgType kType = MsgType::Rejoined;
    std::string rejoinSecret;
    uint32_t received = 0;  // room messages of this seat the server got
    template <class V>
    void Fields(V& v) {
        v.Name(rejoinSecret), v(received);
    }
};

// To the others: that member lost its connection; its seat is held.
struct PlayerAway {
    static constexpr MsgType kType = MsgType::PlayerAway;
    int32_t actor = 0;
    template <class V>
    void Fields(V& v) {
        v(actor);
    }
};

// To the others: that member is back in its seat.
struct PlayerBack {
    static constexpr MsgType kType = MsgType::PlayerBack;
    int32_t actor = 0;
    template <class V>
    void Fields(V& v) {
        v(actor);
    }
};

// ---- where a room lives (protocol version 8) ----
//
// A hand-over costs a client a request at the wrong loop, and in a storm of joins (a restart, a
// wave of players) the first loop takes every request and every hand-over. So a client that is
// told in Welcome that rooms live elsewhere asks first, outside a room, where the room it means
// to join lives, and connects there itself: Hello, then its request, with no token. A room of
// that name that does not exist yet is placed as CreateRoom would place it (the least loaded
// loop or node, or this one while it is within a sixteenth of that), and with `create` its name
// is claimed there for kHandOverSeconds, as for a hand-over, so every player who asks for it
// meanwhile is sent to the same loop and the first to arrive makes it.
//
// The answer is a hint, never a right: the room may close or move before the client arrives, and
// the request is then answered there as any other (handed over, or NotFound). A client that
// gets no answer, a refusal, or a request it cannot place there goes the old way, through this
// connection and its hand-over. LocateRoom counts against the room requests' budget.
struct LocateRoom {
    static constexpr MsgType kType = MsgType::LocateRoom;
    std::string name;
    bool create = false;  // the client means to make the room if there is none (JoinOrCreateRoom)
    template <class V>
    void Fields(V& v) {
        v.Name(name), v(create);
    }
};

// found: a room of that name lives, or is claimed, where the answer points. port 0: on this very
// loop, or nowhere (not found and not to be made here, or no loop takes rooms): ask here.
struct RoomLocation {
    static constexpr MsgType kType = MsgType::RoomLocation;
    std::string name;
    bool found = false;
    std::string host;  // "": the host this connection goes to
    uint32_t port = 0;
    template <class V>
    void Fields(V& v) {
        v.Name(name), v(found), v.Name(host), v(port);
    }
};

// Any message; the alternative's index is its type byte.
using Message =
    std::variant<std::monostate, Hello, SetNickname, JoinLobby, CreateRoom, JoinRoom, JoinOrCreateRoom,
                 JoinRandomRoom, LeaveRoom, SetRoomProperties, CloseConnection, RemoteCall, CreateObject,
                 DestroyObject, StateStream, Welcome, LobbyJoined, RoomList, RoomJoined, RequestFailed,
                 PlayerJoined, PlayerLeft, MasterChanged, PlayerNickname, RoomPropertiesChanged,
                 RemoteCallEvent, ObjectCreated, ObjectDestroyed, StateStreamEvent, RoomLeft, ErrorReply,
                 Closed, HandOver, PresentToken, Notice, ListRooms, DestroyOwnObjects, Rejoin, Rejoined,
                 PlayerAway, PlayerBack, LocateRoom, RoomLocation>;
inline constexpr size_t kMessageTypeCount = std::variant_size_v<Message>;

}  // namespace bs::proto
