/*
 * Turns packets from clients into handler calls on CoreState and queues the answers until the
 * owner drains them. ServerCore is the outer face: it takes connects, packets, disconnects and
 * ticks, and hands each message to Dispatch, which checks the sender's state and budget before a
 * handler runs. Peers of one game version share a Space, which holds their rooms and lobby, while
 * the directory carries room listings and player counts between loops. Time moves only when Tick
 * sets it, so budgets, timeouts and logs all measure against the last tick. Outgoing messages wait
 * in one shared buffer that DrainOutgoing groups into packets.
 */
#include "server/ServerCore.h"

#include <algorithm>
#include <utility>

#include "protocol/Names.h"
#include "server/CoreImpl.h"

namespace bs::server {

using proto::ErrorCode;
using proto::MsgType;

namespace {

// Each request is accepted only in its state; the table below is the whole protocol
// as the server sees it.
enum class Need : uint8_t { Handshake, Greeted, InRoom };
using Handler = void (*)(CoreState&, Peer&, std::span<const uint8_t>);
// One row of the protocol table: Dispatch checks need first, then the budget, and only then calls
// handle, so a handler can rely on the state its row asks for.
struct Route {
    MsgType type;
    Need need;
    bool budgeted;  // counted against the sender's budget for its kind (see WithinBudget)
    Handler handle;
};

// The handler is a template argument, so each message type gets its own plain function whose
// address fits in a Route. A message that does not decode is refused here and never reaches the
// handler.
template <class M, void (CoreState::*OnMessage)(Peer&, const M&)>
void Decoded(CoreState& core, Peer& peer, std::span<const uint8_t> message) {
    M m;
    proto::DecodeStatus status = proto::Decode(message, m);
    if (!status.Ok())
        return core.Refuse(peer, M::kType, ErrorCode::BadMessage, proto::DescribeDecodeError(status));
    (core.*OnMessage)(peer, m);
}

// A state record is relayed as it came, behind its sender: it is checked, not copied value by value.
void DecodedStream(CoreState& core, Peer& peer, std::span<const uint8_t> message) {
    proto::StateStream m;
    proto::DecodeStatus status = proto::Decode(message, m);
    if (!status.Ok())
        return core.Refuse(peer, m.kType, ErrorCode::BadMessage, proto::DescribeDecodeError(status));
    // The handler gets both forms: the decoded record to check and the original bytes to pass on.
    core.OnStateStream(peer, m, message);
}

using C = CoreState;
namespace p = proto;
// A type without a row is refused by Dispatch as unexpected. Leaving a room and closing a
// connection are not budgeted, so a peer that has used up its budget can still do both. Hello
// needs no budget either, since a greeted peer is turned away by its state.
constexpr Route kRoutes[] = {
    {MsgType::Hello, Need::Handshake, false, &Decoded<p::Hello, &C::OnHello>},
    {MsgType::SetNickname, Need::Greeted, true, &Decoded<p::SetNickname, &C::OnSetNickname>},
    {MsgType::JoinLobby, Need::Greeted, true, &Decoded<p::JoinLobby, &C::OnJoinLobby>},
    {MsgType::CreateRoom, Need::Greeted, true, &Decoded<p::CreateRoom, &C::OnCreateRoom>},
    {MsgType::JoinRoom, Need::Greeted, true, &Decoded<p::JoinRoom, &C::OnJoinRoom>},
    {MsgType::JoinOrCreateRoom, Need::Greeted, true, &Decoded<p::JoinOrCreateRoom, &C::OnJoinOrCreateRoom>},
    {MsgType::JoinRandomRoom, Need::Greeted, true, &Decoded<p::JoinRandomRoom, &C::OnJoinRandomRoom>},
    {MsgType::LeaveRoom, Need::InRoom, false, &Decoded<p::LeaveRoom, &C::OnLeaveRoom>},
    {MsgType::SetRoomProperties, Need::InRoom, true, &Decoded<p::SetRoomProperties, &C::OnSetRoomProperties>},
    {MsgType::CloseConnection, Need::InRoom, false, &Decoded<p::CloseConnection, &C::OnCloseConnection>},
    {MsgType::RemoteCall, Need::InRoom, true, &Decoded<p::RemoteCall, &C::OnRemoteCall>},
    {MsgType::CreateObject, Need::InRoom, true, &Decoded<p::CreateObject, &C::OnCreateObject>},
    {MsgType::DestroyObject, Need::InRoom, true, &Decoded<p::DestroyObject, &C::OnDestroyObject>},
    {MsgType::DestroyOwnObjects, Need::InRoom, true, &Decoded<p::DestroyOwnObjects, &C::OnDestroyOwnObjects>},
    {MsgType::StateStream, Need::InRoom, true, &DecodedStream},
    {MsgType::PresentToken, Need::Greeted, true, &Decoded<p::PresentToken, &C::OnPresentToken>},
    {MsgType::ListRooms, Need::Greeted, true, &Decoded<p::ListRooms, &C::OnListRooms>},
    {MsgType::Rejoin, Need::Greeted, true, &Decoded<p::Rejoin, &C::OnRejoin>},
    {MsgType::LocateRoom, Need::Greeted, true, &Decoded<p::LocateRoom, &C::OnLocateRoom>},
};

// Requests that reach the directory the loops share, or take a held seat back (each guess at a
// rejoin secret costs as much).
bool IsRoomRequest(MsgType type) {
    // WithinBudget charges these to the roomRequests budget alone. A new request type that touches
    // the directory belongs in this list, or it will be charged as an ordinary call.
    switch (type) {
        case MsgType::Rejoin:
        case MsgType::JoinLobby:
        case MsgType::ListRooms:
        case MsgType::CreateRoom:
        case MsgType::JoinRoom:
        case MsgType::JoinOrCreateRoom:
        case MsgType::JoinRandomRoom:
        case MsgType::PresentToken:
        case MsgType::LocateRoom:
            return true;
        default:
            return false;
    }
}

// A client waits for the answer to these (RoomJoined or RequestFailed), in the order it asked.
bool AwaitsRoomAnswer(MsgType type) {
    // What remains is Rejoin and the four requests that create or join a room. OverBudget relies
    // on this to choose between RequestFailed and a plain error reply.
    return IsRoomRequest(type) && type != MsgType::JoinLobby && type != MsgType::ListRooms &&
           type != MsgType::PresentToken && type != MsgType::LocateRoom;
}

// A lobby page goes in messages of at most this many rooms: with their largest lobby properties
// they stay under the protocol's message limit.
constexpr size_t kRoomsPerListMessage = 16;
// What the loop's send buffers may keep between drains: a tick's traffic at a full loop is a few
// tens of kilobytes, and a storm of joiners' replays is large once.
constexpr size_t kKeptBufferBytes = 256 * 1024;

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a code is added. The return after it covers a value outside the enum.
RefusalReason RefusalOf(ErrorCode code) {
    switch (code) {
        case ErrorCode::BadMessage:
            return RefusalReason::BadMessage;
        case ErrorCode::WrongState:
            return RefusalReason::WrongState;
        case ErrorCode::NotMaster:
            return RefusalReason::NotMaster;
        case ErrorCode::NotOwner:
            return RefusalReason::NotOwner;
        case ErrorCode::NoSuchObject:
            return RefusalReason::NoSuchObject;
        case ErrorCode::NoSuchPlayer:
            return RefusalReason::NoSuchPlayer;
        case ErrorCode::LimitExceeded:
            return RefusalReason::LimitExceeded;
    }
    return RefusalReason::BadMessage;
}

// Several reasons share one metric: the three ways a rejoin can fail all count as RejoinRefused,
// and Unreachable counts with InvalidRequest. The client still gets the exact reason, since Fail
// sends the original value.
RefusalReason RefusalOf(proto::FailReason reason) {
    using proto::FailReason;
    switch (reason) {
        case FailReason::Full:
            return RefusalReason::RoomFull;
        case FailReason::Closed:
            return RefusalReason::RoomClosed;
        case FailReason::NotFound:
            return RefusalReason::RoomNotFound;
        case FailReason::AlreadyExists:
            return RefusalReason::NameTaken;
        case FailReason::NoMatch:
            return RefusalReason::NoMatch;
        case FailReason::InvalidRequest:
        case FailReason::Unreachable:
            return RefusalReason::InvalidRequest;
        case FailReason::AlreadyInRoom:
            return RefusalReason::AlreadyInRoom;
        case FailReason::ServerFull:
            return RefusalReason::ServerFull;
        case FailReason::SeatGone:
        case FailReason::WrongSecret:
        case FailReason::SecretUsed:
            return RefusalReason::RejoinRefused;
    }
    return RefusalReason::InvalidRequest;
}

const Route* FindRoute(MsgType type) {
    for (const Route& r : kRoutes) {
        if (r.type == type) return &r;
    }
    return nullptr;
}

}  // namespace

// Makes text supplied by clients fit for one log line. Control bytes, line breaks among them,
// become '?', while bytes from 0x80 up pass unchanged. The limit counts bytes: a name of 100 bytes
// comes out as its first 80 and "...", 83 in all.
std::string Printable(std::string_view text) {
    constexpr size_t kMax = 80;
    std::string out;
    for (char c : text.substr(0, kMax)) {
        auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7F) ? '?' : c;
    }
    if (text.size() > kMax) out += "...";
    return out;
}

// The seed is read from the config member, not from cfg, which has been moved from by then; config
// must therefore be initialized before rng.
CoreState::CoreState(ServerConfig cfg, LogSink sink, RoomDirectory* shared, LoopId self)
    : config(std::move(cfg)), log(std::move(sink)), directory(shared), loop(self), rng(config.randomSeed) {
    // Without a shared directory the core makes one of its own and registers as a loop in it,
    // replacing the loop id passed in. The raw pointer stays good after the move, because moving a
    // unique_ptr leaves the object where it is.
    if (!directory) {
        auto own = std::make_unique<InMemoryDirectory>();
        loop = own->AddLoop({});
        directory = own.get();
        ownDirectory = std::move(own);
    }
}

void CoreState::Log(LogLevel level, const std::string& text) const {
    if (log) log(level, text);
}

// Names the actor and room only while the peer is in one, so callers that want them in the log
// must call this before the peer leaves.
std::string CoreState::Who(const Peer& peer) const {
    std::string who = "peer " + std::to_string(peer.id);
    if (peer.room)
        who += " (actor " + std::to_string(peer.actor) + " in '" + Printable(peer.room->Name()) + "')";
    return who;
}

// The order is type, state, budget, handler. A request in the wrong state costs no budget; its
// replies are limited by Refuse instead.
void CoreState::Dispatch(Peer& peer, std::span<const uint8_t> message) {
    metrics.messagesIn.Add();
    std::optional<MsgType> type = proto::PeekType(message);
    const Route* route = type ? FindRoute(*type) : nullptr;
    if (!route) {
        // Server-to-client types are as unknown here as garbage; the reply names them only
        // when the client could decode the name back.
        return Refuse(peer, type.value_or(MsgType::None), ErrorCode::BadMessage,
                      "unexpected message type " + std::to_string(message[0]));
    }
    switch (route->need) {
        case Need::Handshake:
            if (peer.greeted) return Refuse(peer, *type, ErrorCode::WrongState, "already connected");
            break;
        case Need::Greeted:
            if (!peer.greeted) return Refuse(peer, *type, ErrorCode::WrongState, "say Hello first");
            break;
        case Need::InRoom:
            // A bot that just gave its place up still has traffic for the room on its way.
            if (!peer.room && peer.placeTaken)
                return Log(LogLevel::Debug,
                           Who(peer) + ": " + proto::MessageName(*type) + " for the room it gave up dropped");
            if (!peer.room) return Refuse(peer, *type, ErrorCode::WrongState, "not in a room");
            // Counted as the client counts what it sent, for a rejoin (see Rejoin).
            if (peer.seat && proto::IsRoomMessage(*type)) {
                // Counted before the budget check and before decoding, so a message that is then
                // dropped or refused still counts. Counting later would leave this number behind
                // the client's own.
                ++peer.seat->received;
                peer.seat->heardSinceRejoin = true;
            }
            break;
    }
    // WithinBudget has already logged or answered the drop where that was due, so nothing more is
    // said here.
    if (route->budgeted && !WithinBudget(peer, *type, message.size())) return;
    route->handle(*this, peer, message);
}

// For a single receiver: the shared copy lives for this call only, and is filled only if the
// message goes into a seat's log.
void CoreState::QueueEncoded(Peer& peer, proto::Channel channel, std::span<const uint8_t> message) {
    SharedMessage copy;
    QueueEncoded(peer, channel, message, copy);
}

// Queues one message for a peer. Pass the same copy for each receiver of a message, so that their
// seat logs share it. Positions are kept as offsets rather than pointers, because outgoingBytes
// may move as it grows.
void CoreState::QueueEncoded(Peer& peer, proto::Channel channel, std::span<const uint8_t> message,
                             SharedMessage& copy) {
    // Only reliable messages enter the seat's log, and they go in without the frame that is added
    // below.
    if (peer.seat && channel == proto::Channel::Reliable) Record(*peer.seat, message, copy);
    const auto begin = static_cast<uint32_t>(outgoingBytes.size());
    proto::AppendFrame(outgoingBytes, message);
    outgoing.push_back({peer.id, channel, begin, static_cast<uint32_t>(outgoingBytes.size())});
    metrics.messagesOut.Add();
}

// Returns how many copies were queued for connected members. A member without a peer has a held
// seat: reliable messages are recorded there for its return, others are lost to it, and neither is
// counted. The actor given as except gets nothing, not even a record.
size_t CoreState::SendEncodedToRoom(Room& room, proto::Channel channel, std::span<const uint8_t> message,
                                    int32_t except) {
    size_t copies = 0;
    SharedMessage copy;
    for (const Member& m : room.Members()) {
        if (m.actor == except) continue;
        if (!m.peer) {
            if (channel == proto::Channel::Reliable) Record(*m.seat, message, copy);
            continue;
        }
        QueueEncoded(*m.peer, channel, message, copy);
        ++copies;
    }
    return copies;
}

// Appends a message to what the seat could be sent again on a rejoin. Nothing is kept when
// rejoining is off (playerTtl of zero or less) or once the seat has overflowed, as a log with a
// gap is of no use.
void CoreState::Record(Seat& seat, std::span<const uint8_t> message, SharedMessage& copy) {
    if (config.playerTtl <= 0 || seat.overflowed) return;
    // The first seat to record the message makes the copy, and later seats in the same broadcast
    // reuse it. If no seat records, no copy is made.
    if (!copy) copy = SentMessage(message, now);
    // Counts every message recorded and does not go down when old entries are trimmed below, so it
    // can exceed the length of the log.
    ++seat.sent;
    seat.log.push_back(copy);
    seat.logBytes += copy.Size();
    // A held seat must keep everything sent since the connection was lost, so its log is never
    // trimmed, only given up as a whole when too large.
    if (seat.Held()) {
        // More than a rejoin could catch up on: the seat goes at the next tick.
        if (seat.logBytes > config.maxSeatLogBytes) {
            seat.overflowed = true;
            seat.heldUntil = now;
        }
        return;
    }
    // While the peer is connected the log is a sliding window, cut from the oldest end by size and
    // by age. With a limit of 1000 bytes and entries of 400, 400 and 300, the first is dropped and
    // 700 bytes stay. A single message above the limit empties the log.
    while (!seat.log.empty() &&
           (seat.logBytes > config.maxSeatLogBytes || seat.log.front().At() < now - config.seatLogSeconds)) {
        seat.logBytes -= seat.log.front().Size();
        seat.log.pop_front();
    }
}

// Counts in windows of at least one second that start with the first error after the last window
// ended. Each call uses up one reply, so ask only when about to send. With a limit of 5, the sixth
// call in a window returns false.
bool CoreState::ErrorReplyAllowed(Peer& peer) {
    if (now - peer.errorWindowStart >= 1.0) {
        peer.errorWindowStart = now;
        peer.errorsInWindow = 0;
    }
    return ++peer.errorsInWindow <= config.maxErrorsPerSecond;
}

// The statistics and metrics count each refusal, even when the reply and the log line are held
// back.
void CoreState::Refuse(Peer& peer, MsgType request, ErrorCode code, const std::string& text) {
    ++stats.refusedRequests;
    metrics.Count(RefusalOf(code));
    // A peer that floods bad requests gets no more replies than this, nor log lines.
    if (!ErrorReplyAllowed(peer)) return;
    Log(LogLevel::Warn, Who(peer) + ": " + proto::MessageName(request) + " refused: " + text);
    Send(peer, proto::ErrorReply{request, code, text});
}

// Refills the budget for the time since the last call, then tells whether amount is there; it
// takes nothing, which is left to Spend. A negative left stands for an unused budget and starts
// full. At 10 a second with 2 left, half a second later there are 7, and after two seconds 10, not
// 22. An amount above perSecond never passes.
bool SendBudget::Has(double now, double perSecond, double amount) {
    left = left < 0 ? perSecond : std::min(perSecond, left + (now - at) * perSecond);
    at = now;
    return left >= amount;
}

// Decides whether a budgeted request may go on, and charges it if so. Room requests draw on their
// own budget and are not charged for bytes; the others must fit both a message budget and the byte
// budget. On false the caller drops the message, as OverBudget has done the reporting.
bool CoreState::WithinBudget(Peer& peer, MsgType request, size_t size) {
    auto count = [](double perSecond) { return std::to_string(static_cast<int>(perSecond)); };
    if (IsRoomRequest(request)) {
        const double perSecond = config.maxRoomRequestsPerSecond;
        if (peer.roomRequests.Has(now, perSecond)) {
            peer.roomRequests.Spend();
            return true;
        }
        OverBudget(peer, request, DropReason::RoomRequestsOverBudget,
                   "more than " + count(perSecond) + " room requests a second");
        return false;
    }
    const bool stream = request == MsgType::StateStream;
    // State records and calls are counted apart, so a stream of records cannot use up the calls of
    // the same peer. Both still share the byte budget.
    SendBudget& messages = stream ? peer.records : peer.calls;
    const double perSecond = stream ? config.maxStreamRecordsPerSecond : config.maxCallsPerSecond;
    const bool messagesLeft = messages.Has(now, perSecond);
    const auto bytes = static_cast<double>(size);
    const bool bytesLeft = peer.bytes.Has(now, config.maxBytesPerSecond, bytes);
    // Both budgets are asked before either is charged, so a message dropped for its size does not
    // cost a message, nor the other way round.
    if (messagesLeft && bytesLeft) {
        messages.Spend();
        peer.bytes.Spend(bytes);
        return true;
    }
    // When both budgets are short, only the message limit is reported.
    if (!messagesLeft) {
        OverBudget(peer, request, stream ? DropReason::RecordsOverBudget : DropReason::CallsOverBudget,
                   "more than " + count(perSecond) + (stream ? " state records" : " calls") + " a second");
    } else {
        OverBudget(peer, request, DropReason::BytesOverBudget,
                   "more than " + count(config.maxBytesPerSecond / 1024) + " KB a second");
    }
    return false;
}

// Counts every drop but warns at most once a second per peer, with the number dropped since the
// last warning. If 30 calls are dropped within a second of a warning, the next drop after that
// second reports 31.
void CoreState::OverBudget(Peer& peer, MsgType request, DropReason reason, const std::string& limit) {
    ++stats.droppedOverBudget;
    metrics.Count(reason);
    ++peer.overBudgetSinceWarning;
    // A room request is answered as failed, so the client is not left waiting; within the error
    // replies a peer gets a second, as a flood deserves no more.
    const bool answered = AwaitsRoomAnswer(request);
    if (answered && ErrorReplyAllowed(peer)) {
        Send(peer, proto::RequestFailed{request, proto::FailReason::ServerFull, limit + "; try again later"});
    }
    if (now - peer.overBudgetWarnedAt < 1.0) return;
    const std::string text = limit + ": " + std::to_string(peer.overBudgetSinceWarning) + " dropped";
    Log(LogLevel::Warn, Who(peer) + ": " + text);
    // Requests that await a room answer already had theirs above, so they get no second message
    // here.
    if (!answered) Send(peer, proto::ErrorReply{request, ErrorCode::LimitExceeded, text});
    peer.overBudgetWarnedAt = now;
    peer.overBudgetSinceWarning = 0;
}

// Answers a room request that could not be met. An empty text is replaced by the standard one for
// the reason. While draining, ServerFull is counted and worded as a restart, though the reason
// sent stays ServerFull.
void CoreState::Fail(Peer& peer, MsgType request, proto::FailReason reason, std::string text) {
    const bool restarting = draining && reason == proto::FailReason::ServerFull;
    metrics.Count(restarting ? RefusalReason::Draining : RefusalOf(reason));
    if (text.empty()) text = restarting ? kRestartingText : proto::FailReasonText(reason);
    Log(LogLevel::Info, Who(peer) + ": " + proto::MessageName(request) + " failed: " + text);
    Send(peer, proto::RequestFailed{request, reason, text});
}

// Says goodbye and takes the peer out of all shared state, but leaves it in peers: the owner
// learns its id from TakeClosed, and OnDisconnect erases it. The log line comes before Forget,
// while the peer's room can still be named.
void CoreState::Close(Peer& peer, RefusalReason why, const std::string& reason) {
    metrics.Count(why);
    Log(LogLevel::Info, Who(peer) + " closed: " + reason);
    Send(peer, proto::Closed{reason});
    Forget(peer);
    peer.closing = true;
    closed.push_back(peer.id);
}

// Undoes what OnHello and later requests added: room, lobby entry and player counts. A peer that
// never got past Hello has no space and is left alone, which also makes a second call harmless.
void CoreState::Forget(Peer& peer) {
    if (peer.room) Leave(peer);
    Space* space = peer.space;
    if (!space) return;
    if (peer.inLobby) space->lobby.erase(peer.id);
    peer.inLobby = false;
    --space->peers;
    --greeted;
    directory->CountPlayers(space->version, -1);
    peer.space = nullptr;
    // A space without peers is kept as long as it has rooms. The peer's pointer is cleared first,
    // so it is not left pointing at a deleted space.
    if (space->peers == 0 && space->rooms.empty()) spaces.erase(space->version);
}

// All checks come before any change, so a peer turned away here was never counted and Forget has
// nothing to undo for it.
void CoreState::OnHello(Peer& peer, const proto::Hello& m) {
    if (m.protocolVersion != proto::kProtocolVersion) {
        return Close(peer, RefusalReason::ProtocolVersion,
                     "protocol version " + std::to_string(proto::kProtocolVersion) +
                         " required, the client speaks " + std::to_string(m.protocolVersion));
    }
    // Only greeted peers count towards maxPeers; connections still waiting to say Hello do not.
    if (greeted >= config.maxPeers) return Close(peer, RefusalReason::LoopFull, "the server is full");
    if (m.nickname) {
        if (auto why = proto::NameRefusal(proto::NameKind::Nickname, *m.nickname))
            return Close(peer, RefusalReason::BadNickname, *why);
    }
    // The lookup inserts an empty entry for a new game version, which must be filled at once:
    // other code walks spaces without checking for null.
    std::unique_ptr<Space>& space = spaces[m.gameVersion];
    if (!space) {
        space = std::make_unique<Space>();
        space->version = m.gameVersion;
    }
    peer.space = space.get();
    peer.greeted = true;
    peer.nickname = m.nickname;
    ++space->peers;
    ++greeted;
    // Reported before Welcome is built, so the player count is read after this peer has been
    // added.
    directory->CountPlayers(m.gameVersion, 1);
    Log(LogLevel::Info, Who(peer) + " connected with game version '" + Printable(m.gameVersion) + "'");
    Send(peer, proto::Welcome{proto::kProtocolVersion, directory->Players(m.gameVersion),
                              directory->RoomsLiveElsewhere()});
}

// A message without a nickname clears the current one. The other members of the room are told, but
// not the sender, who gets no confirmation.
void CoreState::OnSetNickname(Peer& peer, const proto::SetNickname& m) {
    if (m.nickname) {
        if (auto why = proto::NameRefusal(proto::NameKind::Nickname, *m.nickname))
            return Refuse(peer, m.kType, ErrorCode::BadMessage, *why);
    }
    peer.nickname = m.nickname;
    if (peer.room) SendToRoom(*peer.room, proto::PlayerNickname{peer.actor, m.nickname}, peer.actor);
}

void CoreState::OnJoinLobby(Peer& peer, const proto::JoinLobby&) {
    if (peer.room) return Refuse(peer, MsgType::JoinLobby, ErrorCode::WrongState, "leave the room first");
    Space& space = *peer.space;
    // What this loop knows of its own rooms goes to the directory first, so the list is current.
    PublishToDirectory();
    // Must be read before the insert below, or the lobby would never look empty.
    const bool first = space.lobby.empty();
    peer.inLobby = true;
    peer.listPage = 0;
    space.lobby.insert(peer.id);
    const int32_t players = directory->Players(space.version);
    Send(peer, proto::LobbyJoined{players});
    // No lists are published while the lobby is empty, so the pages remembered from earlier
    // watchers are stale. Clearing them lets SendPage start a new base for changes.
    if (first) {
        space.listedPages.clear();
        space.listedPlayers = players;
        space.nextListAt = now + config.roomListInterval;
    }
    SendPage(peer, SortedListing(space, true));
}

// Moves a lobby member to another page. A page beyond the end is not an error: SendPage gives the
// last one instead.
void CoreState::OnListRooms(Peer& peer, const proto::ListRooms& m) {
    if (!peer.inLobby) return Refuse(peer, m.kType, ErrorCode::WrongState, "join the lobby first");
    if (m.page < 0) return Refuse(peer, m.kType, ErrorCode::BadMessage, "pages count from 0");
    peer.listPage = m.page;
    SendPage(peer, SortedListing(*peer.space, false));
}

// Returns a reference into the space, so the next reading replaces what the caller holds. Sorting
// by name puts the same rooms on the same pages from one reading to the next.
const std::vector<Listing>& CoreState::SortedListing(Space& space, bool fresh) {
    // Pages asked for within a moment of each other share one reading of the directory.
    constexpr double kReuseSeconds = 0.25;
    // A listing stamped later than now is not reused either, in case the clock handed to Tick went
    // back.
    if (fresh || !(now - space.listingAt < kReuseSeconds && space.listingAt <= now)) {
        space.listing = directory->Listings(space.version);
        std::sort(space.listing.begin(), space.listing.end(),
                  [](const Listing& a, const Listing& b) { return a.info.name < b.info.name; });
        space.listingAt = now;
    }
    return space.listing;
}

namespace {

// Rounds up, and an empty lobby still has one page. If a page held 50 rooms, 0 and 50 rooms would
// give 1 page and 51 would give 2.
int32_t PageCount(size_t rooms) {
    return std::max<int32_t>(1, static_cast<int32_t>((rooms + proto::kRoomsPerLobbyPage - 1) /
                                                     static_cast<size_t>(proto::kRoomsPerLobbyPage)));
}

// Both ends are clamped to the listing, so a page past the end gives an empty span. The page must
// not be negative, and the span is valid only while the listing is unchanged.
std::span<const Listing> PageOf(const std::vector<Listing>& listing, int32_t page) {
    const size_t from = std::min(listing.size(), static_cast<size_t>(page) * proto::kRoomsPerLobbyPage);
    const size_t to = std::min(listing.size(), from + static_cast<size_t>(proto::kRoomsPerLobbyPage));
    return std::span<const Listing>(listing).subspan(from, to - from);
}

}  // namespace

// Sends a whole page as a fresh start, replacing what the client had. The page is clamped first,
// since rooms may have gone since the client asked, and PublishRoomLists uses the stored number
// afterwards.
void CoreState::SendPage(Peer& peer, const std::vector<Listing>& listing) {
    Space& space = *peer.space;
    const int32_t pages = PageCount(listing.size());
    peer.listPage = std::min(peer.listPage, pages - 1);
    std::vector<proto::RoomInfo> rooms;
    std::map<std::string, uint64_t> revisions;
    for (const Listing& l : PageOf(listing, peer.listPage)) {
        rooms.push_back(l.info);
        revisions[l.info.name] = l.revision;
    }
    // The first member of a page sets what its changes are counted from.
    space.listedPages.try_emplace(peer.listPage, std::move(revisions));
    SendRoomList(peer, true, rooms, {}, pages, static_cast<int32_t>(listing.size()));
}

// Splits a list over as many messages as its longer half needs, and sends one even when both are
// empty, so that the counts get through. Forty rooms go as 16, 16 and 8. Only the first part
// carries reset; on a later one it would wipe out the parts before it.
void CoreState::SendRoomList(Peer& peer, bool reset, const std::vector<proto::RoomInfo>& rooms,
                             const std::vector<std::string>& removed, int32_t pageCount, int32_t roomCount) {
    size_t roomParts = (rooms.size() + kRoomsPerListMessage - 1) / kRoomsPerListMessage;
    size_t removedParts = (removed.size() + proto::kMaxListEntries - 1) / proto::kMaxListEntries;
    size_t parts = std::max<size_t>({roomParts, removedParts, 1});
    for (size_t i = 0; i < parts; ++i) {
        proto::RoomList part;
        part.reset = reset && i == 0;
        part.playersOnServer = directory->Players(peer.space->version);
        part.page = peer.listPage;
        part.pageCount = pageCount;
        part.roomCount = roomCount;
        // A list that runs out before the other yields empty slices for the remaining parts.
        auto slice = [i](const auto& all, size_t per) {
            size_t from = std::min(all.size(), i * per);
            size_t to = std::min(all.size(), from + per);
            return std::vector(all.begin() + static_cast<ptrdiff_t>(from),
                               all.begin() + static_cast<ptrdiff_t>(to));
        };
        part.rooms = slice(rooms, kRoomsPerListMessage);
        part.removed = slice(removed, proto::kMaxListEntries);
        Send(peer, part);
    }
}

void CoreState::PublishRoomLists(Space& space) {
    // The lobby is one list for every loop, in pages: each page that members of this loop look
    // at gets the changes of its share of the directory's listing since they were last told.
    const std::vector<Listing>& listing = SortedListing(space, true);
    const int32_t pages = PageCount(listing.size());
    const auto roomCount = static_cast<int32_t>(listing.size());
    const int32_t players = directory->Players(space.version);
    space.nextListAt = now + config.roomListInterval;
    // New totals are sent even to watchers whose page is otherwise the same.
    const bool countsChanged =
        players != space.listedPlayers || roomCount != space.listedRoomCount || pages != space.listedPageCount;
    space.listedPlayers = players;
    space.listedRoomCount = roomCount;
    space.listedPageCount = pages;

    // Members are grouped by page, so each page is compared once however many look at it. Those
    // whose page no longer exists are set aside for a full page below.
    std::map<int32_t, std::vector<Peer*>> watchers;
    std::vector<Peer*> pageGone;
    for (PeerId id : space.lobby) {
        Peer& peer = *peers.at(id);
        (peer.listPage >= pages ? pageGone : watchers[peer.listPage]).push_back(&peer);
    }
    std::map<int32_t, std::map<std::string, uint64_t>> listed;
    for (const auto& [page, members] : watchers) {
        std::vector<proto::RoomInfo> rooms;
        std::vector<std::string> removed;
        std::map<std::string, uint64_t>& current = listed[page];
        // A page without a base yet gets an empty one here, so all of its rooms count as new.
        const std::map<std::string, uint64_t>& was = space.listedPages[page];
        for (const Listing& l : PageOf(listing, page)) {
            current[l.info.name] = l.revision;
            auto it = was.find(l.info.name);
            // Changes are judged within the page. When a room on page 0 goes, the first room of
            // page 1 moves up: watchers of page 0 see it added, and watchers of page 1 see it
            // removed.
            if (it == was.end() || it->second != l.revision) rooms.push_back(l.info);
        }
        for (const auto& [name, revision] : was) {
            if (!current.contains(name)) removed.push_back(name);
        }
        if (rooms.empty() && removed.empty() && !countsChanged) continue;
        for (Peer* peer : members) SendRoomList(*peer, false, rooms, removed, pages, roomCount);
    }
    // Only the pages watched in this round keep a base. It has to be stored before the loop below,
    // because SendPage adds the last page to it if nobody was watching that one.
    space.listedPages = std::move(listed);
    // Their page is gone with the rooms that filled it: the last page instead.
    for (Peer* peer : pageGone) SendPage(*peer, listing);
}

// Brings the directory up to date with this loop. Only rooms marked as changed are sent, and a
// marked name whose room no longer exists is skipped. While draining, no room is published as open
// to join.
void CoreState::PublishToDirectory() {
    for (auto& [version, space] : spaces) {
        for (const std::string& name : space->changedRooms) {
            auto it = space->rooms.find(name);
            if (it != space->rooms.end())
                directory->Publish(version, loop, it->second->Info(), it->second->CanJoin() && !draining);
        }
        space->changedRooms.clear();
    }
    const bool accepting = Accepting();
    // The load is reported only when it differs from the last report, as this runs on every tick
    // and every lobby join.
    if (accepting != reportedAccepting || greeted != reportedPlayers) {
        directory->ReportLoad(loop, greeted, accepting);
        reportedAccepting = accepting;
        reportedPlayers = greeted;
    }
}

// Stops new arrivals while the running rooms play on; a second call does nothing. Each room is
// marked as changed so that the publish at the end shows it as closed to joiners, even if nothing
// else in it changed.
void CoreState::Drain() {
    if (draining) return;
    draining = true;
    Log(LogLevel::Info, "draining: no new rooms or players; rooms playing on: " + std::to_string(roomCount));
    for (auto& [version, space] : spaces) {
        for (auto& [name, room] : space->rooms) {
            SendToRoom(*room, proto::Notice{kRestartingText});
            space->changedRooms.insert(name);
        }
    }
    PublishToDirectory();
}

// The three simple gauges are set on each call, the costly ones at most four times a second.
void CoreState::UpdateGauges() {
    metrics.rooms.Set(roomCount);
    metrics.connections.Set(greeted);
    metrics.handshaking.Set(awaitingHello.size());
    // Members and replay stores take a walk over every room: a few times a second is enough.
    if (now < nextGaugesAt) return;
    nextGaugesAt = now + 0.25;
    size_t members = 0;
    size_t replay = 0;
    for (const auto& [version, space] : spaces) {
        for (const auto& [name, room] : space->rooms) {
            members += room->Members().size();
            replay += room->ReplayBytes();
        }
    }
    metrics.players.Set(members);
    metrics.replayBytes.Set(replay);
}

ServerCore::ServerCore(ServerConfig config, LogSink log, RoomDirectory* directory, LoopId loop)
    : impl_(std::make_unique<CoreState>(std::move(config), std::move(log), directory, loop)) {}

// Defined here because the unique_ptr needs the complete CoreState to delete it.
ServerCore::~ServerCore() = default;

// If the id is still in use, the old peer is disconnected first, with its seat held where that
// applies; otherwise emplace would keep the old one and drop the new.
void ServerCore::OnConnect(PeerId id, std::string address) {
    CoreState& s = *impl_;
    if (s.peers.contains(id)) {
        s.Log(LogLevel::Error, "transport reused peer id " + std::to_string(id) + " before it was dropped");
        OnDisconnect(id);
    }
    auto peer = std::make_unique<Peer>();
    peer->id = id;
    peer->address = std::move(address);
    peer->connectedAt = s.now;
    s.peers.emplace(id, std::move(peer));
    s.awaitingHello.push_back(id);
}

// Splits a packet into messages and dispatches them in order. Packets from unknown or closing
// peers are ignored.
void ServerCore::OnReceive(PeerId id, proto::Channel, std::span<const uint8_t> packet) {
    CoreState& s = *impl_;
    auto it = s.peers.find(id);
    if (it == s.peers.end()) return;
    Peer& peer = *it->second;
    if (peer.closing) return;
    proto::DecodeStatus status = proto::ForEachFrame(packet, [&](std::span<const uint8_t> message) {
        // Checked for each message, since an earlier one in the same packet may have closed the
        // peer. Close only marks it and does not erase it, so the reference stays valid.
        if (!peer.closing) s.Dispatch(peer, message);
    });
    if (!status.Ok() && !peer.closing) {
        s.Refuse(peer, MsgType::None, ErrorCode::BadMessage,
                 "bad packet: " + proto::DescribeDecodeError(status));
    }
}

// A peer the server closed has been through Forget already and only needs erasing.
void ServerCore::OnDisconnect(PeerId id) {
    CoreState& s = *impl_;
    auto it = s.peers.find(id);
    if (it == s.peers.end()) return;
    if (!it->second->closing) {
        s.Log(LogLevel::Info, s.Who(*it->second) + " disconnected");
        // The seat must be held before Forget, which would otherwise make the peer leave its room
        // for good.
        if (it->second->room && s.config.playerTtl > 0) s.HoldSeat(*it->second);
        s.Forget(*it->second);
    }
    s.peers.erase(it);
}

// Expects a time that does not go back. Seats that ran out go first, so the directory hears of the
// places they free, and the lobby lists come after the directory update, so they show this tick's
// rooms.
void ServerCore::Tick(double now) {
    CoreState& s = *impl_;
    s.now = now;
    // Peers that greeted, closed or vanished are not taken off this list when it happens; they are
    // cleared out here.
    std::erase_if(s.awaitingHello, [&](PeerId id) {
        auto it = s.peers.find(id);
        if (it == s.peers.end() || it->second->greeted || it->second->closing) return true;
        if (now - it->second->connectedAt < s.config.handshakeTimeout) return false;
        s.Close(*it->second, RefusalReason::HandshakeTimeout,
                "no Hello within " + std::to_string(s.config.handshakeTimeout) + " s");
        return true;
    });
    s.ExpireHeldSeats();
    s.PublishToDirectory();
    if (now >= s.nextExpireAt) {
        s.directory->Expire(now);
        s.nextExpireAt = now + 1.0;
    }
    for (auto& [version, space] : s.spaces) {
        if (!space->lobby.empty() && now >= space->nextListAt) s.PublishRoomLists(*space);
    }
    s.UpdateGauges();
}

// Joins all frames for one peer and channel into a single packet and sends it. The send function
// must not queue messages, as that could move the buffers being walked.
void ServerCore::DrainOutgoing(const SendFn& send) {
    CoreState& s = *impl_;
    // Each peer's frames of a channel together, in the order they were queued (their place in
    // the buffer); a stable sort would take a temporary buffer every tick.
    std::sort(s.outgoing.begin(), s.outgoing.end(), [](const auto& a, const auto& b) {
        if (a.peer != b.peer) return a.peer < b.peer;
        return a.channel != b.channel ? a.channel < b.channel : a.begin < b.begin;
    });
    // The inner loop moves i past the whole group, so the outer one has no step of its own.
    for (size_t i = 0; i < s.outgoing.size();) {
        const CoreState::Outgoing& first = s.outgoing[i];
        s.packet.clear();
        for (; i < s.outgoing.size() && s.outgoing[i].peer == first.peer && s.outgoing[i].channel == first.channel;
             ++i) {
            s.packet.insert(s.packet.end(), s.outgoingBytes.begin() + s.outgoing[i].begin,
                            s.outgoingBytes.begin() + s.outgoing[i].end);
        }
        // Frames for a peer erased since they were queued are dropped. A Closed message therefore
        // reaches its peer only if this runs before OnDisconnect for that id.
        if (s.peers.contains(first.peer)) send(first.peer, first.channel, s.packet);
    }
    s.outgoing.clear();
    s.outgoingBytes.clear();
    s.packet.clear();
    // Clearing keeps the memory for the next tick, so only a buffer that has grown past the limit
    // is asked to give it back.
    for (auto* buffer : {&s.outgoingBytes, &s.packet}) {
        if (buffer->capacity() > kKeptBufferBytes) buffer->shrink_to_fit();
    }
    if (s.outgoing.capacity() > kKeptBufferBytes / sizeof(CoreState::Outgoing)) s.outgoing.shrink_to_fit();
}

void ServerCore::Drain() {
    impl_->Drain();
}

LoopMetrics& ServerCore::Metrics() {
    return impl_->metrics;
}

// Hands over the ids and leaves the list empty, so each close is reported once. The peers
// themselves stay until OnDisconnect is called for them.
std::vector<PeerId> ServerCore::TakeClosed() {
    return std::exchange(impl_->closed, {});
}

// Walks every room of every space for the replay and object totals, so its cost grows with the
// number of rooms. The peer count includes connections that have not said Hello and those being
// closed.
ServerStats ServerCore::Stats() const {
    ServerStats st = impl_->stats;
    st.peers = impl_->peers.size();
    st.rooms = impl_->roomCount;
    for (const auto& [version, space] : impl_->spaces) {
        for (const auto& [name, room] : space->rooms) {
            st.replayBytes += room->ReplayBytes();
            st.objects += room->ObjectCount();
        }
    }
    return st;
}

}  // namespace bs::server
