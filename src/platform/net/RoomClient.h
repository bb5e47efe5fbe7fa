#pragma once
// The client side of the room service: connection, lobby, rooms, players, remote calls,
// networked creation and destruction, state streams. No engine code: the engine's network
// identities sit on top of it.
//
// Threading and order: everything runs on the owner's thread. Service() moves traffic; what
// arrived waits in a queue that NextEvent() hands out one event at a time, in arrival order.
// The client's view of the room changes only as events come out, so the owner never sees a
// state ahead of the notifications it has handled. PauseDispatch() holds the queue (while a
// scene loads, for example); nothing is lost or reordered.
//
// Hand-over: a server may answer a room request with "that room lives on another loop (or
// node)". The client then connects there too, presents the one-time token, repeats the request,
// and moves over once it is answered; when that fails it stays where it was and the request
// fails. The owner sees only a longer wait before RoomJoined or RequestFailed.
//
// Straight to the room: on a server whose rooms live on several loops or nodes, a join by name
// made on an open connection first asks where the room lives (LocateRoom) and connects there
// itself, with no token and no hand-over. When there is no answer, a refusal, or the room is not
// there after all (it closed or moved), the request goes the old way, over the connection it has.
//
// Held seats: when the connection is lost inside a room of a server that holds seats, the client
// connects again by itself, with a growing wait between attempts, and presents its rejoin secret
// for as long as the server holds the seat (real seconds). The owner sees ConnectionInterrupted,
// then Rejoined and what it missed, as if nothing had happened; or, once the seat is refused or
// its time is over, RoomLeft and Closed. Room messages made meanwhile go out after Rejoined.

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/RoomClientEvents.h"
#include "platform/net/Transport.h"
#include "protocol/Diagnostics.h"
#include "protocol/Messages.h"

namespace bs::net {

// The sender of a call to these targets runs it itself at once; the server gives it to the others.
inline constexpr bool RunsOnSender(proto::Target t) {
    return t == proto::Target::All || t == proto::Target::AllBuffered;
}

class RoomClient {
public:
    explicit RoomClient(std::unique_ptr<Transport> transport, proto::LogSink log = {});
    ~RoomClient();
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    // ---- connection ----
    // Connects to the server with this game version; Welcome or Closed follows.
    void Connect(const std::string& gameVersion, std::optional<std::string> nickname);
    // Ends the connection; RoomLeft (when in a room) and Closed follow.
    void Disconnect();
    bool IsConnected() const { return connected_; }
    bool IsConnecting() const { return connecting_; }
    // Absent means never set, which the server and the other players keep apart from "".
    void SetNickname(std::optional<std::string> nickname);
    const std::optional<std::string>& Nickname() const { return nickname_; }
    // A bot says so in each create and join request: a full room then refuses it, and a person
    // who joins its full room takes its place (RoomLeft with reason PlaceTaken).
    void SetBot(bool bot) { bot_ = bot; }
    bool IsBot() const { return bot_; }

    // ---- lobby ----
    void JoinLobby();
    bool InLobby() const { return inLobby_; }
    // Players of this game version on the server, as last reported.
    int PlayersOnServer() const { return playersOnServer_; }
    // The visible rooms of the lobby page this client looks at, by name: page 0 after JoinLobby,
    // another after ListRooms (pages of proto::kRoomsPerLobbyPage rooms in name order).
    std::vector<proto::RoomInfo> RoomList() const;
    void ListRooms(int page);
    int RoomListPage() const { return listPage_; }
    int RoomListPageCount() const { return listPageCount_; }
    // Visible rooms of the whole lobby, on every page.
    int LobbyRoomCount() const { return lobbyRoomCount_; }

    // ---- rooms ----
    void CreateRoom(const std::string& name, const proto::RoomOptions& options);
    void JoinRoom(const std::string& name);
    void JoinOrCreateRoom(const std::string& name, const proto::RoomOptions& options);
    void JoinRandomRoom();
    void LeaveRoom();
    bool InRoom() const { return room_.has_value(); }
    // Hand-overs to another loop or node this client has followed so far.
    int HandOvers() const { return handOvers_; }
    // Joins by name that went straight to the room's loop or node, told by the lobby where it was.
    int DirectJoins() const { return directJoins_; }
    // How long a join by name waits to hear where its room lives before it asks over this connection.
    static constexpr double kLocateSeconds = 2.0;
    // "" and empty options outside a room.
    const std::string& RoomName() const;
    const proto::RoomOptions& RoomOptions() const;
    const proto::PropertyTable& RoomProperties() const { return RoomOptions().properties; }
    // Merges into the room's properties (Null removes); RoomPropertiesChanged follows for everyone.
    void SetRoomProperties(const proto::PropertyTable& changes);
    int LocalActor() const { return room_ ? room_->localActor : 0; }
    int MasterActor() const { return room_ ? room_->masterActor : 0; }
    bool IsMasterClient() const { return room_ && room_->localActor == room_->masterActor; }
    // In actor order, this client included.
    std::vector<Player> Players() const;
    std::optional<Player> FindPlayer(int actor) const;
    // Master client only: the server closes that player's connection. False when refused here.
    bool CloseConnection(int actor);

    // ---- networked objects, remote calls, state streams ----
    // Networked creation owned by this client (or, for a room object, by whoever is master);
    // the others get ObjectCreated. Returns the new view id, 0 when not possible (logged).
    int Instantiate(const std::string& templateName, const proto::Vec3& position, const proto::Quat& rotation,
                    uint8_t group, proto::ValueList data, bool roomObject = false);
    // Networked destruction by the owner or the master client; the caller destroys its own copy
    // when this returns true, the others get ObjectDestroyed.
    bool Destroy(int viewId);
    // Networked destruction of every object this client created (room objects aside), in one
    // request; the caller destroys its own copies, the others get ObjectDestroyed for each.
    bool DestroyOwnObjects();
    // View ids the owner still holds for objects of its own (of a room it left, say) are never
    // handed out again while it holds them.
    void SetViewIdInUse(std::function<bool(int)> inUse) { viewIdInUse_ = std::move(inUse); }
    // The actor who controls the object (the master for scene objects and room objects), 0 if
    // the object is unknown.
    int OwnerOf(int viewId) const;
    bool IsMine(int viewId) const { return InRoom() && OwnerOf(viewId) == LocalActor(); }
    // Sends a call; targetActor names the player for Target::Player. True when sent: the caller
    // then runs it itself at once if RunsOnSender(target). False (logged) outside a room or over
    // the protocol limits.
    bool SendRemoteCall(int viewId, const std::string& method, proto::Target target, proto::ValueList args,
                        int targetActor = 0);
    // One record of the object's state stream, by its owner; unreliable. False (logged) otherwise.
    bool SendState(int viewId, proto::ValueList values);

    // The app was in the background this long (real seconds). Longer than a server waits for a
    // silent peer, the connection is taken as lost at once and a seat in a room taken back,
    // rather than found dead seconds later.
    void Resumed(double awaySeconds);
    static constexpr double kServerPatienceSeconds = 3.0;
    // A server that has not answered Hello this long after the connection opened has lost it (in
    // a storm a loop drops handshakes it cannot finish, and the client would wait for ENet's own
    // timeout): the connection is given up, and the owner may connect again at once.
    static constexpr double kWelcomeSeconds = 3.0;
    // Real seconds (any origin) for the rejoin's timers; a steady clock unless set.
    void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }
    // The connection was lost in a room and the seat is being taken back.
    bool IsRejoining() const { return rejoinBy_.has_value(); }
    // An attempt at the seat's server that has no answer by kRejoinAttemptSeconds is begun again
    // (a dark link drops the connection request, and ENet's own resends of it wait longer each
    // time), after a wait that grows to kMaxRejoinWait: a link's return is used within moments.
    static constexpr double kFirstRejoinWait = 0.25;
    static constexpr double kMaxRejoinWait = 0.5;
    static constexpr double kRejoinAttemptSeconds = 0.75;
    // What the client keeps of the room messages it sent, to send again after a rejoin.
    static constexpr double kSentLogSeconds = 10.0;
    static constexpr size_t kMaxSentLogBytes = 256 * 1024;

    // ---- pumping ----
    // Sends what was queued and takes in what arrived. Call once per frame (or more often).
    void Service();
    // Sends what was queued now, without receiving: a frame's state records and calls leave
    // together, in as few datagrams as they fit. Call once at the end of every frame.
    void Flush();
    // The next event, or none when the queue is empty or dispatch is paused.
    std::optional<RoomEvent> NextEvent();
    void PauseDispatch() { paused_ = true; }
    void ResumeDispatch() { paused_ = false; }
    bool DispatchPaused() const { return paused_; }
    // Brings the view up to everything that has arrived, its events kept for NextEvent() in
    // order: for a server in the same process, whose answer is there as soon as it is asked.
    void ApplyArrived();
    // Messages and events waiting for NextEvent().
    size_t PendingEvents() const { return inbox_.size() + ready_.size(); }

private:
    struct RoomView {
        std::string name;
        proto::RoomOptions options;
        int localActor = 0;
        int masterActor = 0;
        std::vector<proto::PlayerInfo> players;
    };
    struct NetObject {
        int creator = 0;
        bool roomObject = false;
    };

    void Log(proto::LogLevel level, const std::string& text) const;
    bool CanRequest(const char* what) const;
    bool InRoomFor(const char* what) const;
    template <class M>
    bool Queue(const M& m);
    // Packs what was queued into packets and hands them to the transport, which sends them at
    // its next flush or poll.
    void Pack();
    template <class M>
    void RequestRoom(const M& request);
    // Asks where the room lives before sending the request, when that may spare a hand-over.
    template <class M>
    bool LocateFirst(const M& request, const std::string& name, bool create);
    void OnRoomLocation(const proto::RoomLocation& m);
    // A request held for LocateRoom goes over this connection after all.
    void AskHere(std::vector<uint8_t> request, const std::string& why);
    template <class M>
    void Deliver(M m) {
        inbox_.emplace_back(std::move(m));
    }
    void OnTransportEvent(TransportEvent& ev);
    void OnPacket(std::span<const uint8_t> packet, proto::Channel channel);
    // A reliable message of the seat taken in (counted for a rejoin).
    void CountReceived();
    double Now() const;
    void RememberSent(const std::vector<uint8_t>& message);
    void ServiceRejoin();
    void RejoinAttemptFailed(const std::string& cause);
    void GiveUpRejoin(const std::string& why);
    void OnRejoined(const proto::Rejoined& m);
    void TakeSeat(const proto::RoomJoined& m);
    // One message from the current connection.
    void Accept(proto::Message m);
    void FollowHandOver(const proto::HandOver& m);
    void ServiceHandOver();
    void OnHandOverPacket(std::span<const uint8_t> packet);
    void FailHandOver(proto::FailReason reason, const std::string& text);
    // A leg that fails sends a direct join the old way, and fails a hand-over with this reason.
    void LegFailed(proto::FailReason reason, const std::string& text);
    // The connection to the room's server becomes the client's connection.
    void CompleteHandOver();
    void OnConnectionLost(const std::string& cause);
    int NextViewId();
    Player MakePlayer(const proto::PlayerInfo& info) const;

    void LeaveRoomView();
    // Applies one message to the view and appends the events it makes to ready_.
    friend struct RoomClientApply;

    std::unique_ptr<Transport> transport_;
    proto::LogSink log_;
    std::string gameVersion_;
    std::optional<std::string> nickname_;
    bool bot_ = false;
    bool connecting_ = false;
    bool connected_ = false;
    bool transportUp_ = false;

    // Dispatch-time view.
    bool inLobby_ = false;
    int playersOnServer_ = 0;
    std::map<std::string, proto::RoomInfo> rooms_;
    int listPage_ = 0;
    int listPageCount_ = 0;
    int lobbyRoomCount_ = 0;
    std::optional<RoomView> room_;
    std::map<int, NetObject> objects_;
    int lastViewSlot_ = 0;
    std::function<bool(int)> viewIdInUse_;

    std::deque<proto::Message> inbox_;
    std::deque<RoomEvent> ready_;
    bool paused_ = false;

    // Create and join requests sent and not yet answered, as encoded, oldest first: a hand-over
    // repeats one word for word.
    std::deque<std::vector<uint8_t>> roomRequests_;
    struct HandOverLeg {
        proto::MsgType request = proto::MsgType::None;
        std::vector<uint8_t> repeat;
        std::string token;
        std::unique_ptr<Transport> transport;
        // A server that is gone answers nothing: the leg gives up by then, long before the
        // transport's own timeout.
        std::chrono::steady_clock::time_point connectBy;
        bool connected = false;
        bool direct = false;  // told by LocateRoom, with no token: no hand-over
    };
    std::optional<HandOverLeg> handOver_;
    int handOvers_ = 0;
    int directJoins_ = 0;
    bool roomsElsewhere_ = false;  // as the server said in Welcome
    struct Locating {
        std::string name;
        std::vector<uint8_t> request;
        std::chrono::steady_clock::time_point by;
    };
    std::optional<Locating> locating_;

    // The seat held in the room as of the last message taken in (not dispatched).
    struct SeatHeld {
        std::string room;
        int actor = 0;
        std::string secret;
        double seconds = 0;     // how long the server holds it; 0: not at all
        uint32_t received = 0;  // reliable messages of the seat taken in
    };
    std::optional<SeatHeld> seat_;
    struct SentMessage {
        uint32_t seq = 0;
        double at = 0;
        std::vector<uint8_t> message;
    };
    std::deque<SentMessage> sentLog_;
    uint32_t sentCount_ = 0;
    size_t sentLogBytes_ = 0;
    bool warnedSentLogFull_ = false;
    std::optional<double> rejoinBy_;  // real time the seat is given up, while rejoining
    double nextRejoinAt_ = 0;
    double rejoinAttemptAt_ = 0;
    std::optional<double> welcomeBy_;  // real time, while Hello waits for its answer
    double rejoinWait_ = kFirstRejoinWait;
    int rejoinAttempts_ = 0;
    std::function<double()> clock_;

    std::vector<uint8_t> out_[2];
    std::vector<uint8_t> scratch_;
    std::vector<TransportEvent> polled_;
};

}  // namespace bs::net
