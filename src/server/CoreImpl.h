#pragma once
// Internals of ServerCore, shared by its two source files (connections and lobby in
// ServerCore.cpp, requests inside a room in RoomRequests.cpp).

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "protocol/MessageCodec.h"
#include "server/LoopMetrics.h"
#include "server/Room.h"
#include "server/RoomDirectory.h"
#include "server/ServerCore.h"

namespace bs::server {

struct Space;

// What is left of one second's worth of sending at a steady rate.
struct SendBudget {
    double left = -1;  // below 0: not used yet, a full second's worth
    double at = 0;
    // Refills it to `now`; whether `amount` is left (nothing is taken).
    bool Has(double now, double perSecond, double amount = 1);
    void Spend(double amount = 1) { left -= amount; }
};

struct Peer {
    PeerId id = 0;
    std::string address;   // its host, as the transport tells it (empty: not known)
    bool greeted = false;  // Hello accepted
    bool closing = false;  // closed by the server; input is ignored until the transport drops it
    double connectedAt = 0;
    Space* space = nullptr;
    std::optional<std::string> nickname;
    bool inLobby = false;
    int32_t listPage = 0;  // the page of the lobby's room list it looks at
    Room* room = nullptr;
    int32_t actor = 0;
    Seat* seat = nullptr;  // its member's, while in a room
    bool bot = false;             // what its latest create or join request said of it
    bool placeTaken = false;      // a person took its place; it has not asked for a room since
    double errorWindowStart = 0;
    int errorsInWindow = 0;
    SendBudget calls;
    SendBudget records;
    SendBudget bytes;  // of everything it sends inside a room
    SendBudget roomRequests;
    double overBudgetWarnedAt = -1e9;
    uint64_t overBudgetSinceWarning = 0;
    // Came by hand-over: what its token allows, until its next room request.
    std::optional<HandOverGrant> grant;
    // The hand-over token issued to it last; a new one revokes it.
    std::string liveToken;
    LoopId liveTokenLoop = 0;
};

// Everything of one game version on this loop: players of different versions never meet.
// The players and rooms of the other loops are the directory's.
struct Space {
    std::string version;
    int32_t peers = 0;  // greeted peers of this version on this loop
    std::map<std::string, std::unique_ptr<Room>> rooms;
    std::set<PeerId> lobby;
    // This loop's rooms whose listing the directory has not heard yet.
    std::set<std::string> changedRooms;
    // What this loop's lobby members were last told: the room revisions of each page they look
    // at, the player, room and page counts.
    std::map<int32_t, std::map<std::string, uint64_t>> listedPages;
    int32_t listedPlayers = -1;
    int32_t listedRoomCount = -1;
    int32_t listedPageCount = -1;
    double nextListAt = 0;
    // The directory's listing in name order, as last read (at listingAt).
    std::vector<Listing> listing;
    double listingAt = -1e18;
};

struct CoreState {
    CoreState(ServerConfig config, LogSink log, RoomDirectory* directory, LoopId loop);

    ServerConfig config;
    LogSink log;
    std::unique_ptr<RoomDirectory> ownDirectory;  // when the core is a server on its own
    RoomDirectory* directory = nullptr;
    LoopId loop = 0;
    double nextExpireAt = 0;
    size_t greeted = 0;
    bool reportedAccepting = true;
    size_t reportedPlayers = 0;
    double now = 0;
    std::unordered_map<PeerId, std::unique_ptr<Peer>> peers;
    std::map<std::string, std::unique_ptr<Space>> spaces;
    size_t roomCount = 0;
    bool draining = false;  // before a restart: no new rooms or players, the rooms play on
    std::unordered_map<std::string, size_t> roomsByAddress;  // of this loop, by their creator's address
    std::vector<PeerId> awaitingHello;
    struct HeldSeat {
        Space* space = nullptr;
        Room* room = nullptr;  // lives as long as a seat of it is held
        int32_t actor = 0;
    };
    std::vector<HeldSeat> heldSeats;
    // Every frame queued for a peer since the last drain, in queueing order, in one buffer: a
    // member keeps no send buffer of its own between ticks.
    struct Outgoing {
        PeerId peer = 0;
        proto::Channel channel = proto::Channel::Reliable;
        uint32_t begin = 0;
        uint32_t end = 0;
    };
    std::vector<Outgoing> outgoing;
    std::vector<uint8_t> outgoingBytes;
    std::vector<uint8_t> packet;  // one peer's frames of one channel, gathered for the transport
    std::vector<PeerId> closed;
    std::vector<uint8_t> scratch;
    std::mt19937 rng;
    ServerStats stats;
    LoopMetrics metrics;
    double nextGaugesAt = 0;

    // ---- plumbing (ServerCore.cpp) ----
    void Log(LogLevel level, const std::string& text) const;
    void Dispatch(Peer& peer, std::span<const uint8_t> message);
    void QueueEncoded(Peer& peer, proto::Channel channel, std::span<const uint8_t> message);
    using SharedMessage = SentMessage;
    // `copy` holds the message once for every seat that keeps it (made on first use).
    void QueueEncoded(Peer& peer, proto::Channel channel, std::span<const uint8_t> message,
                      SharedMessage& copy);
    // The seat keeps what was sent to it for a rejoin.
    void Record(Seat& seat, std::span<const uint8_t> message, SharedMessage& copy);
    template <class M>
    void Send(Peer& peer, const M& m) {
        proto::Encode(m, scratch);
        QueueEncoded(peer, proto::ChannelOf(M::kType), scratch);
    }
    // To every member of the room but `except` (0: everyone). Returns the copies queued.
    size_t SendEncodedToRoom(Room& room, proto::Channel channel, std::span<const uint8_t> message,
                             int32_t except = 0);
    template <class M>
    size_t SendToRoom(Room& room, const M& m, int32_t except = 0) {
        proto::Encode(m, scratch);
        return SendEncodedToRoom(room, proto::ChannelOf(M::kType), scratch, except);
    }
    void Refuse(Peer& peer, proto::MsgType request, proto::ErrorCode code, const std::string& text);
    // Whether the peer may get one more error reply this second.
    bool ErrorReplyAllowed(Peer& peer);
    // False (and the message dropped, the sender told) past the peer's budget for its kind.
    bool WithinBudget(Peer& peer, proto::MsgType request, size_t bytes);
    void OverBudget(Peer& peer, proto::MsgType request, DropReason reason, const std::string& limit);
    // `text` tells the player more than the reason's own words.
    void Fail(Peer& peer, proto::MsgType request, proto::FailReason reason, std::string text = {});
    void Close(Peer& peer, RefusalReason why, const std::string& reason);
    void Forget(Peer& peer);  // leaves room, lobby and space
    std::string Who(const Peer& peer) const;

    // ---- handshake and lobby (ServerCore.cpp) ----
    void OnHello(Peer& peer, const proto::Hello& m);
    void OnSetNickname(Peer& peer, const proto::SetNickname& m);
    void OnJoinLobby(Peer& peer, const proto::JoinLobby& m);
    void OnListRooms(Peer& peer, const proto::ListRooms& m);
    // The directory's listing in name order: read now when `fresh`, else perhaps a moment old.
    const std::vector<Listing>& SortedListing(Space& space, bool fresh);
    // The whole page the peer looks at (the last one, when there are fewer pages now).
    void SendPage(Peer& peer, const std::vector<Listing>& listing);
    void SendRoomList(Peer& peer, bool reset, const std::vector<proto::RoomInfo>& rooms,
                      const std::vector<std::string>& removed, int32_t pageCount, int32_t roomCount);
    void PublishRoomLists(Space& space);
    void RoomChanged(Room& room, Space& space) const { space.changedRooms.insert(room.Name()); }
    // The directory hears of this loop's changed rooms and load.
    void PublishToDirectory();
    void UpdateGauges();
    // Whether new rooms may come here. A tenth of the places stays for players passing through:
    // every join of a wave may reach this loop first and be handed over from it.
    bool Accepting() const {
        return !draining && roomCount < config.maxRooms && greeted * 10 < config.maxPeers * 9;
    }
    void Drain();

    // ---- joining and leaving (RoomRequests.cpp) ----
    void OnCreateRoom(Peer& peer, const proto::CreateRoom& m);
    void OnJoinRoom(Peer& peer, const proto::JoinRoom& m);
    void OnJoinOrCreateRoom(Peer& peer, const proto::JoinOrCreateRoom& m);
    void OnJoinRandomRoom(Peer& peer, const proto::JoinRandomRoom& m);
    void OnLeaveRoom(Peer& peer, const proto::LeaveRoom& m);
    void OnPresentToken(Peer& peer, const proto::PresentToken& m);
    void OnLocateRoom(Peer& peer, const proto::LocateRoom& m);
    // The room `name` for a request of this peer: this loop's, another loop's, or none. A peer
    // that came by hand-over for this room is never sent on again.
    std::optional<LoopId> Elsewhere(Peer& peer, const std::string& name) const;
    void HandOverTo(Peer& peer, LoopId loop, proto::MsgType request, const std::string& room);
    // The grant for this request, taken from the peer (it serves one request only).
    std::optional<HandOverGrant> TakeGrant(Peer& peer);
    // A reason when these options cannot make a room.
    std::optional<proto::FailReason> CheckNewRoom(const std::string& name, const proto::RoomOptions& o) const;
    // Creates the room here, or hands the peer over to the loop chosen for it.
    void Create(Peer& peer, proto::MsgType request, const std::string& name, const proto::RoomOptions& o,
                bool here);
    void Enter(Peer& peer, Room& room, proto::MsgType request, bool created);
    void Leave(Peer& peer);
    // The room is gone from this loop and the directory, and its creator's address may make another.
    void CloseRoom(Space& space, Room& room, const std::string& why);
    // The member leaves its seat: its objects and buffered calls go, the others are told.
    void ReleaseSeat(Space& space, Room& room, int32_t actor);
    // The peer's connection was lost in its room: the seat waits for it (see Rejoin).
    void HoldSeat(Peer& peer);
    // A held seat is given up (`why` for the log).
    void ReleaseHeld(Space& space, Room& room, int32_t actor, const std::string& why);
    void Unhold(const Room& room, int32_t actor);
    void ExpireHeldSeats();
    void OnRejoin(Peer& peer, const proto::Rejoin& m);
    // The bot leaves its room and is told that `joiner` took its place.
    void GiveUpPlace(Peer& bot, const Peer& joiner);

    // ---- inside a room (RoomRequests.cpp) ----
    void OnSetRoomProperties(Peer& peer, const proto::SetRoomProperties& m);
    void OnCloseConnection(Peer& peer, const proto::CloseConnection& m);
    void OnRemoteCall(Peer& peer, const proto::RemoteCall& m);
    void OnCreateObject(Peer& peer, const proto::CreateObject& m);
    void OnDestroyObject(Peer& peer, const proto::DestroyObject& m);
    void OnDestroyOwnObjects(Peer& peer, const proto::DestroyOwnObjects& m);
    // `message`: the record as it was received (m decoded from it).
    void OnStateStream(Peer& peer, const proto::StateStream& m, std::span<const uint8_t> message);
    bool WithinPropertyLimits(const proto::RoomOptions& options) const;
    // A fair part of the room's store for late joiners for each member, and the whole.
    Room::ReplayBudget ReplayBudgetOf(const Room& room) const;
    void DestroyEverywhere(Room& room, int32_t viewId, int32_t except);
};

// Text from a peer made safe for one log line.
std::string Printable(std::string_view text);

// 128 random bits from the system's source, in hex.
std::string NewSecret();

}  // namespace bs::server
