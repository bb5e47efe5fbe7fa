/*
 * Keeps one client's connection to the room server and its view of lobby and room. Queue encodes
 * requests into a buffer per channel, and Pack hands these to the transport. Service polls the
 * transport; Accept updates connection, seat and pending requests as a message arrives, then
 * leaves it in inbox_. NextEvent later applies these messages to the view through RoomClientApply,
 * one at a time, so view and events advance together. Losing the connection while a seat is held
 * starts a timed rejoin that repeats what the server did not get. A join may move to another
 * server's transport by a hand-over.
 */
#include "platform/net/RoomClient.h"

#include <algorithm>

#include "protocol/MessageCodec.h"
#include "protocol/Names.h"

namespace bs::net {

using proto::LogLevel;
using proto::MsgType;

namespace {

// View ids are worked out from actor numbers; a number no server of ours gives is refused.
bool ValidActor(int32_t actor) {
    return actor >= 1 && actor <= proto::kMaxActorNumber;
}
// How long a hand-over waits for the room's server to answer the connection.
constexpr std::chrono::seconds kHandOverConnectTime{5};

}  // namespace

// One message applied to the client's view, with the events it makes.
struct RoomClientApply {
    RoomClient& c;

    // Events wait in ready_ because one message can make several, such as RoomCreated and then
    // RoomJoined. NextEvent empties it before it applies another message.
    void Ready(RoomEvent e) { c.ready_.push_back(std::move(e)); }

    void operator()(proto::Welcome& m) {
        c.playersOnServer_ = m.players;
        Ready(std::move(m));
    }
    void operator()(proto::LobbyJoined& m) {
        c.inLobby_ = true;
        c.playersOnServer_ = m.players;
        Ready(std::move(m));
    }
    void operator()(proto::RoomList& m) {
        // Without reset the message is a change to the page held: its rooms are added or
        // overwritten, then the removed names go. With A and B held, a message that carries B and
        // removes A leaves only the new B.
        if (m.reset) c.rooms_.clear();
        c.listPage_ = m.page;
        c.listPageCount_ = m.pageCount;
        c.lobbyRoomCount_ = m.roomCount;
        for (proto::RoomInfo& r : m.rooms) c.rooms_[r.name] = std::move(r);
        for (const std::string& name : m.removed) c.rooms_.erase(name);
        c.playersOnServer_ = m.playersOnServer;
        Ready(event::RoomListUpdated{});
    }
    void operator()(proto::RoomJoined& m) {
        const bool playersValid = std::all_of(m.players.begin(), m.players.end(),
                                              [](const proto::PlayerInfo& p) { return ValidActor(p.actor); });
        // Tested before anything is changed, so a refused message leaves room_ and objects_ as
        // they were. One bad number among the players is enough to refuse it.
        if (!ValidActor(m.localActor) || !ValidActor(m.masterActor) || !playersValid) {
            return c.Log(LogLevel::Error, "room joined with actor numbers out of range; ignored");
        }
        c.room_ = RoomClient::RoomView{std::move(m.name), std::move(m.options), m.localActor, m.masterActor,
                                       std::move(m.players)};
        // View id bookkeeping starts afresh with each room: objects of an earlier room no longer
        // block ids, and NextViewId begins at slot 1 again.
        c.objects_.clear();
        c.lastViewSlot_ = 0;
        c.inLobby_ = false;
        if (m.created) Ready(event::RoomCreated{});
        Ready(event::RoomJoined{});
    }
    void operator()(proto::RequestFailed& m) {
        c.Log(LogLevel::Info, std::string(proto::MessageName(m.request)) + " failed: " + m.text);
        Ready(std::move(m));
    }
    void operator()(proto::PlayerJoined& m) {
        if (!c.room_) return;
        auto& players = c.room_->players;
        const bool known = std::any_of(players.begin(), players.end(),
                                       [&](const auto& p) { return p.actor == m.player.actor; });
        if (!ValidActor(m.player.actor) || known) {
            return c.Log(LogLevel::Error,
                         "a player joined with an actor number out of range or taken; ignored");
        }
        // Inserting ahead of the first higher number keeps a list ordered by actor in order: with
        // 1, 2 and 5 present, 3 goes before 5. With no higher number the place is the end.
        auto at = std::find_if(players.begin(), players.end(),
                               [&](const auto& p) { return p.actor > m.player.actor; });
        players.insert(at, m.player);
        Ready(event::PlayerEntered{c.MakePlayer(m.player)});
    }
    void operator()(proto::PlayerLeft& m) {
        if (!c.room_) return;
        auto& players = c.room_->players;
        auto it =
            std::find_if(players.begin(), players.end(), [&](const auto& p) { return p.actor == m.actor; });
        if (it == players.end()) return;
        // Made before the erase, which invalidates the iterator. The copy still tells whether the
        // one leaving was the master client.
        Player gone = c.MakePlayer(*it);
        players.erase(it);
        Ready(event::PlayerLeft{std::move(gone)});
    }
    void operator()(proto::MasterChanged& m) {
        if (!c.room_ || !ValidActor(m.actor)) return;
        c.room_->masterActor = m.actor;
        // masterActor is already set, so the player found here carries the master flag. If the
        // list has no such actor, the event gets a bare Player with the number and that flag.
        Ready(event::MasterClientSwitched{c.FindPlayer(m.actor).value_or(Player{m.actor, {}, true, false})});
    }
    void operator()(proto::PlayerNickname& m) {
        if (!c.room_) return;
        for (auto& p : c.room_->players) {
            if (p.actor != m.actor) continue;
            p.nickname = m.nickname;
            Ready(event::NicknameChanged{c.MakePlayer(p)});
        }
    }
    void operator()(proto::RoomPropertiesChanged& m) {
        if (!c.room_) return;
        // The room's table takes the merged whole while the event carries only the changes. The
        // merge comes first because m is moved into the event next.
        c.room_->options.properties.Merge(m.properties);
        Ready(std::move(m));
    }
    void operator()(proto::RemoteCallEvent& m) {
        if (!c.room_) return;
        Ready(std::move(m));
    }
    void operator()(proto::ObjectCreated& m) {
        if (!c.room_) return;
        // OwnerOf and NextViewId read this table, so the entry is made before m is moved away, and
        // before the owner sees the event.
        c.objects_[m.spawn.viewId] = RoomClient::NetObject{m.creator, m.spawn.roomObject};
        Ready(std::move(m));
    }
    void operator()(proto::ObjectDestroyed& m) {
        if (!c.room_) return;
        c.objects_.erase(m.viewId);
        Ready(std::move(m));
    }
    void operator()(proto::StateStreamEvent& m) {
        if (!c.room_) return;
        Ready(std::move(m));
    }
    void operator()(proto::RoomLeft& m) {
        if (!c.room_) return;
        if (m.reason == proto::LeaveReason::PlaceTaken) c.Log(LogLevel::Info, "left the room: " + m.text);
        // The view is dropped before the event is handed out, so the client is already out of the
        // room when its owner hears of it.
        c.LeaveRoomView();
        Ready(std::move(m));
    }
    void operator()(proto::ErrorReply& m) {
        Ready(std::move(m));
    }
    void operator()(proto::Notice& m) {
        c.Log(LogLevel::Info, "the server says: " + m.text);
        Ready(std::move(m));
    }
    // The pointer leads into room_->players and holds only until that list changes.
    proto::PlayerInfo* Find(int actor) {
        if (!c.room_) return nullptr;
        for (auto& p : c.room_->players) {
            if (p.actor == actor) return &p;
        }
        return nullptr;
    }
    void operator()(proto::PlayerAway& m) {
        if (!c.room_) return;
        // Said by this client of itself when its own connection went.
        if (m.actor == c.room_->localActor) return Ready(event::ConnectionInterrupted{});
        proto::PlayerInfo* p = Find(m.actor);
        if (!p) return;
        p->away = true;
        Ready(event::PlayerAway{c.MakePlayer(*p)});
    }
    void operator()(proto::PlayerBack& m) {
        proto::PlayerInfo* p = Find(m.actor);
        if (!p) return;
        p->away = false;
        Ready(event::PlayerBack{c.MakePlayer(*p)});
    }
    void operator()(proto::Rejoined&) {
        if (c.room_) Ready(event::Rejoined{});
    }
    void operator()(proto::Closed& m) {
        // A room still in view ends with a RoomLeft made here, ahead of Closed, so the owner sees
        // the leave first and then the disconnect.
        if (c.room_) {
            c.LeaveRoomView();
            Ready(proto::RoomLeft{});
        }
        c.inLobby_ = false;
        Ready(std::move(m));
    }
    // Requests, or nothing: a server never sends these.
    template <class M>
    void operator()(M&) {
        c.Log(LogLevel::Warn, "unexpected message from the server ignored");
    }
};

RoomClient::RoomClient(std::unique_ptr<Transport> transport, proto::LogSink log)
    : transport_(std::move(transport)), log_(std::move(log)) {}

RoomClient::~RoomClient() {
    // Queued messages are handed over before the close. If the transport is not up yet, Flush
    // sends nothing.
    if (transport_ && (connected_ || connecting_)) {
        Flush();
        transport_->Close();
    }
}

void RoomClient::Log(LogLevel level, const std::string& text) const {
    if (log_) log_(level, text);
}

// ---- connection ----

void RoomClient::Connect(const std::string& gameVersion, std::optional<std::string> nickname) {
    if (!transport_) return Log(LogLevel::Error, "Connect impossible: no transport to a server");
    if (connected_ || connecting_) return Log(LogLevel::Warn, "Connect ignored: already connected");
    gameVersion_ = gameVersion;
    nickname_ = std::move(nickname);
    // connecting_ lasts until the server's Welcome, while transportUp_ turns true as soon as the
    // transport opens; requests made before that are queued. Everything below belongs to an
    // earlier connection and must not reach the new one.
    connecting_ = true;
    transportUp_ = false;
    out_[0].clear();
    out_[1].clear();
    roomRequests_.clear();
    handOver_.reset();
    locating_.reset();
    welcomeBy_.reset();
    seat_.reset();
    rejoinBy_.reset();
    transport_->Open();
}

void RoomClient::Disconnect() {
    // Comes before the connected_ test: between two rejoin attempts there is no connection at all,
    // and the rejoin would otherwise go on after a Disconnect.
    if (rejoinBy_) return GiveUpRejoin("disconnected by this client");
    if (!connected_ && !connecting_) return;
    // A player who quits leaves the room, so its seat is not held for a return that will not come.
    if (seat_ && connected_) Queue(proto::LeaveRoom{});
    // Must precede OnConnectionLost, which would start a rejoin if it still found a seat.
    seat_.reset();
    Flush();
    transport_->Close();
    OnConnectionLost("disconnected by this client");
}

void RoomClient::OnConnectionLost(const std::string& cause) {
    // Makes one loss count once: when this client closed the transport and cleared the flags
    // itself, a Disconnected event that follows does nothing.
    if (!connected_ && !connecting_) return;
    connected_ = connecting_ = transportUp_ = false;
    out_[0].clear();
    out_[1].clear();
    roomRequests_.clear();
    handOver_.reset();
    locating_.reset();
    welcomeBy_.reset();
    // A loss during a rejoin only schedules the next attempt and leaves the deadline alone. A
    // first loss with a seat held starts the rejoin, and any other loss ends in Closed.
    if (rejoinBy_) return RejoinAttemptFailed(cause);
    if (seat_ && seat_->seconds > 0) {
        // The deadline is fixed here and later attempts do not extend it: a seat of 30 s lost at
        // 100 s is given up at 130 s. nextRejoinAt_ is now, so the first attempt does not wait.
        // room_ stays untouched all this time.
        rejoinBy_ = Now() + seat_->seconds;
        rejoinWait_ = kFirstRejoinWait;
        nextRejoinAt_ = Now();
        rejoinAttempts_ = 0;
        Log(LogLevel::Info, "connection lost: " + cause + "; taking the seat in room '" + seat_->room +
                                "' back for up to " + std::to_string(static_cast<int>(seat_->seconds)) + " s");
        // To the owner, in turn with what arrived before: this client is away.
        return Deliver(proto::PlayerAway{seat_->actor});
    }
    seat_.reset();
    sentLog_.clear();
    Log(LogLevel::Info, "disconnected: " + cause);
    Deliver(proto::Closed{cause});
}

void RoomClient::Resumed(double awaySeconds) {
    // An absence this long is treated as a lost connection even if the transport has not noticed.
    // Closing it here starts the rejoin, or the disconnect, without waiting for the transport's
    // own word.
    if (awaySeconds < kServerPatienceSeconds || !connected_ || !transport_) return;
    const std::string cause = "the app was in the background for " +
                              std::to_string(static_cast<int>(awaySeconds)) + " s";
    transport_->Close();
    OnConnectionLost(cause);
}

double RoomClient::Now() const {
    // A clock set here governs the rejoin, the sent log and the wait for Welcome. The hand-over
    // and locate deadlines read steady_clock directly.
    if (clock_) return clock_();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void RoomClient::ServiceRejoin() {
    if (!rejoinBy_) return;
    // The deadline is tested first, so it also ends an attempt that is still running.
    if (Now() >= *rejoinBy_) {
        return GiveUpRejoin("the seat was not taken back within " +
                            std::to_string(static_cast<int>(seat_->seconds)) + " s");
    }
    // Times only the opening of the transport; once that is open, rejoinBy_ is the limit.
    // connecting_ is cleared first, so a late Disconnected event from this attempt is not taken
    // for another failure.
    if (connecting_ && !transportUp_ && Now() - rejoinAttemptAt_ >= kRejoinAttemptSeconds) {
        transport_->Close();
        connecting_ = false;
        RejoinAttemptFailed("no answer within " + std::to_string(kRejoinAttemptSeconds).substr(0, 4) + " s");
    }
    // connected_ is already true between Welcome and the answer to Rejoin, which keeps a second
    // attempt from starting over the first.
    if (connected_ || connecting_ || Now() < nextRejoinAt_) return;
    ++rejoinAttempts_;
    rejoinAttemptAt_ = Now();
    Log(LogLevel::Info, "rejoin attempt " + std::to_string(rejoinAttempts_));
    connecting_ = true;
    transportUp_ = false;
    transport_->Open();
}

void RoomClient::RejoinAttemptFailed(const std::string& cause) {
    // The wait used now is the old one, and it doubles for the next failure up to kMaxRejoinWait:
    // w, then 2w, then 4w.
    nextRejoinAt_ = Now() + rejoinWait_;
    // to_string writes six decimals, so the first three characters of 0.500000 give 0.5.
    Log(LogLevel::Info, "rejoin attempt " + std::to_string(rejoinAttempts_) + " failed: " + cause +
                            "; next in " + std::to_string(rejoinWait_).substr(0, 3) + " s");
    rejoinWait_ = std::min(rejoinWait_ * 2, kMaxRejoinWait);
}

void RoomClient::GiveUpRejoin(const std::string& why) {
    // Between attempts there is nothing open to close. The room view, kept throughout the rejoin,
    // goes when the Closed delivered at the end is applied.
    if (connected_ || connecting_) transport_->Close();
    connected_ = connecting_ = transportUp_ = false;
    out_[0].clear();
    out_[1].clear();
    rejoinBy_.reset();
    seat_.reset();
    sentLog_.clear();
    sentLogBytes_ = 0;
    Log(LogLevel::Info, "rejoin given up: " + why);
    Deliver(proto::Closed{why});
}

void RoomClient::OnRejoined(const proto::Rejoined& m) {
    // Puts Queue and CountReceived back to normal: room messages are sent again as well as
    // remembered, and arrivals count for the seat.
    rejoinBy_.reset();
    // A later rejoin has to present the secret that came with this answer.
    seat_->secret = m.rejoinSecret;
    // What the server did not get goes again, in order, ahead of anything new.
    std::vector<uint8_t> queued = std::move(out_[0]);
    out_[0].clear();
    // Room messages are numbered from 1, and m.received is how many the server has. With 10 sent
    // and 6 received, a log that starts at 7 covers the gap; one that starts at 9 has lost 7 and
    // 8, which gives the warning.
    if (m.received < sentCount_ && (sentLog_.empty() || sentLog_.front().seq > m.received + 1))
        Log(LogLevel::Warn, "some room messages sent before the connection was lost are not kept; lost");
    // Entries stay in the log after they are repeated, since this connection may be lost too
    // before they arrive.
    for (const SentMessage& e : sentLog_) {
        if (e.seq > m.received) proto::AppendFrame(out_[0], e.message);
    }
    out_[0].insert(out_[0].end(), queued.begin(), queued.end());
    Log(LogLevel::Info, "back in room '" + seat_->room + "' as player " + std::to_string(seat_->actor));
}

void RoomClient::RememberSent(const std::vector<uint8_t>& message) {
    const double now = Now();
    // With the seat in use, the oldest entries make room, by age or by size. Were the limit 100
    // bytes, with 80 held and a message of 30, entries would go from the front until at most 70
    // remain.
    if (!rejoinBy_) {
        while (!sentLog_.empty() && (sentLogBytes_ + message.size() > kMaxSentLogBytes ||
                                     sentLog_.front().at < now - kSentLogSeconds)) {
            sentLogBytes_ -= sentLog_.front().message.size();
            sentLog_.pop_front();
        }
    } else if (sentLogBytes_ + message.size() > kMaxSentLogBytes) {
        // While away, the front of the log is still waiting to be repeated, so the new message is
        // given up instead. The warning comes once per seat, as TakeSeat resets its flag.
        ++sentCount_;
        if (!warnedSentLogFull_) Log(LogLevel::Warn, "too much sent while away to keep; the rest is lost");
        warnedSentLogFull_ = true;
        return;
    }
    sentLog_.push_back(SentMessage{++sentCount_, now, message});
    sentLogBytes_ += message.size();
}

void RoomClient::TakeSeat(const proto::RoomJoined& m) {
    // The last field counts the messages received for this seat and starts at 0, as do the sent
    // count and the log below; a rejoin compares these counts with the server's. With seatSeconds
    // of 0 a lost connection is not followed by a rejoin.
    seat_ = SeatHeld{m.name, m.localActor, m.rejoinSecret, m.seatSeconds, 0};
    sentLog_.clear();
    sentLogBytes_ = 0;
    sentCount_ = 0;
    warnedSentLogFull_ = false;
}

void RoomClient::CountReceived() {
    // While the seat is being taken back, the new connection's greeting and answer are not the seat's.
    if (seat_ && !rejoinBy_) ++seat_->received;
}

void RoomClient::SetNickname(std::optional<std::string> nickname) {
    nickname_ = std::move(nickname);
    // The local entry changes at once, without waiting for the server and without an event.
    if (room_) {
        for (auto& p : room_->players) {
            if (p.actor == room_->localActor) p.nickname = nickname_;
        }
    }
    if (connected_ || connecting_) Queue(proto::SetNickname{nickname_});
}

bool RoomClient::CanRequest(const char* what) const {
    // Connecting is enough: a request made before the transport is up waits in the queue and
    // follows Hello.
    if (connected_ || connecting_) return true;
    Log(LogLevel::Warn, std::string(what) + " ignored: not connected");
    return false;
}

bool RoomClient::InRoomFor(const char* what) const {
    if (room_) return true;
    Log(LogLevel::Warn, std::string(what) + " ignored: not in a room");
    return false;
}

// Encodes m into scratch_ and appends it to the queue of its channel. The bytes stay in scratch_
// after the call, and RequestRoom relies on that. False means m was over the limits; true may also
// mean it is held back until the seat is taken back.
template <class M>
bool RoomClient::Queue(const M& m) {
    if (!proto::Encode(m, scratch_) || scratch_.size() > proto::kMaxRequestBytes) {
        Log(LogLevel::Error,
            std::string(proto::MessageName(M::kType)) + " not sent: over the protocol limits");
        return false;
    }
    // A room message is remembered before it is sent, because a lost connection does not tell
    // which ones arrived.
    if (seat_ && proto::IsRoomMessage(M::kType)) {
        RememberSent(scratch_);
        // Away, it goes once the seat is taken back.
        if (rejoinBy_) return true;
    }
    proto::AppendFrame(out_[static_cast<size_t>(proto::ChannelOf(M::kType))], scratch_);
    return true;
}

// ---- lobby and rooms ----

void RoomClient::JoinLobby() {
    if (CanRequest("JoinLobby")) Queue(proto::JoinLobby{});
}

void RoomClient::ListRooms(int page) {
    if (page < 0) return Log(LogLevel::Warn, "ListRooms: pages count from 0");
    if (CanRequest("ListRooms")) Queue(proto::ListRooms{page});
}

std::vector<proto::RoomInfo> RoomClient::RoomList() const {
    std::vector<proto::RoomInfo> list;
    list.reserve(rooms_.size());
    for (const auto& [name, info] : rooms_) list.push_back(info);
    return list;
}

template <class M>
void RoomClient::RequestRoom(const M& request) {
    if (!CanRequest(proto::MessageName(M::kType))) return;
    // A request that cannot even be encoded fails like one the server turned down, so the owner
    // hears of it the same way.
    if (!Queue(request)) {
        return Deliver(proto::RequestFailed{M::kType, proto::FailReason::InvalidRequest,
                                            "name or options over the limits"});
    }
    // Holds the encoded requests in the order they were sent. Accept drops the front one when a
    // join or a failure answers it, and FollowHandOver takes it to repeat it to another server.
    roomRequests_.push_back(scratch_);
}

void RoomClient::CreateRoom(const std::string& name, const proto::RoomOptions& options) {
    RequestRoom(proto::CreateRoom{name, options, bot_});
}

void RoomClient::JoinRoom(const std::string& name) {
    const proto::JoinRoom request{name, bot_};
    // When LocateFirst returns true it has kept the request and will see to it later; false leaves
    // it to be asked over this connection.
    if (!LocateFirst(request, name, false)) RequestRoom(request);
}

void RoomClient::JoinOrCreateRoom(const std::string& name, const proto::RoomOptions& options) {
    const proto::JoinOrCreateRoom request{name, options, bot_};
    if (!LocateFirst(request, name, true)) RequestRoom(request);
}

template <class M>
bool RoomClient::LocateFirst(const M& request, const std::string& name, bool create) {
    // Only on a connection that is up, out of any room, with no other request on its way.
    if (!roomsElsewhere_ || !connected_ || !transportUp_ || rejoinBy_ || room_ || seat_ || handOver_ ||
        locating_ || !roomRequests_.empty())
        return false;
    // A request over the limits is refused by RequestRoom, as ever.
    if (!proto::Encode(request, scratch_) || scratch_.size() > proto::kMaxRequestBytes) return false;
    // Copied because the Queue call below encodes LocateRoom into the same scratch_.
    std::vector<uint8_t> encoded = scratch_;
    if (!Queue(proto::LocateRoom{name, create})) return false;
    // The request waits here and not in roomRequests_, since the server has not seen it yet. The
    // location, a refusal or the time limit in Service releases it.
    locating_ = Locating{
        name, std::move(encoded),
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(kLocateSeconds))};
    return true;
}

void RoomClient::AskHere(std::vector<uint8_t> request, const std::string& why) {
    const MsgType type = proto::PeekType(request).value_or(MsgType::None);
    Log(LogLevel::Debug, std::string(proto::MessageName(type)) + " asked over this connection: " + why);
    // The request was kept in encoded form, so its type, read back from the bytes, is what tells
    // the owner which request failed.
    if (!connected_) {
        return Deliver(proto::RequestFailed{type, proto::FailReason::Unreachable,
                                            "the connection to the server was lost"});
    }
    proto::AppendFrame(out_[0], request);
    roomRequests_.push_back(std::move(request));
}

void RoomClient::OnRoomLocation(const proto::RoomLocation& m) {
    // An answer that comes after the time limit, or for another name, finds no request waiting and
    // is dropped.
    if (!locating_ || m.name != locating_->name) return;
    // Moved out first, since the reset destroys the record that holds it.
    std::vector<uint8_t> request = std::move(locating_->request);
    locating_.reset();
    // Port 0 is taken as the room being on this server. A number above 0xFFFF would not fit the
    // uint16_t below and is treated the same way.
    if (m.port == 0 || m.port > 0xFFFF) return AskHere(std::move(request), "the room is here");
    std::unique_ptr<Transport> there = transport_->Redirect(m.host, static_cast<uint16_t>(m.port));
    if (!there) return AskHere(std::move(request), "its loop cannot be reached from here");
    const MsgType type = proto::PeekType(request).value_or(MsgType::None);
    Log(LogLevel::Debug, std::string(proto::MessageName(type)) + " goes straight to " +
                             (m.host.empty() ? "port " : m.host + ":") + std::to_string(m.port));
    // The server gave no token for this leg, so that field is empty. The direct mark makes
    // ServiceHandOver leave the token out and lets LegFailed fall back to the main connection.
    handOver_ = HandOverLeg{type, std::move(request), "", std::move(there),
                            std::chrono::steady_clock::now() + kHandOverConnectTime};
    handOver_->direct = true;
    handOver_->transport->Open();
}

void RoomClient::JoinRandomRoom() {
    RequestRoom(proto::JoinRandomRoom{bot_});
}

void RoomClient::LeaveRoom() {
    if (!InRoomFor("LeaveRoom")) return;
    // room_ is not touched here; the view goes when the server's RoomLeft is applied.
    if (CanRequest("LeaveRoom")) Queue(proto::LeaveRoom{});
}

const std::string& RoomClient::RoomName() const {
    // Static because the method returns a reference, which must outlive the call. RoomOptions does
    // the same.
    static const std::string kNone;
    return room_ ? room_->name : kNone;
}

const proto::RoomOptions& RoomClient::RoomOptions() const {
    static const proto::RoomOptions kNone;
    return room_ ? room_->options : kNone;
}

void RoomClient::SetRoomProperties(const proto::PropertyTable& changes) {
    if (!InRoomFor("SetRoomProperties")) return;
    // The room's table changes only when RoomPropertiesChanged is applied, so a read straight
    // after this call still gives the old values.
    Queue(proto::SetRoomProperties{changes});
}

Player RoomClient::MakePlayer(const proto::PlayerInfo& info) const {
    // Whatever a server lets through, a nickname never forges a line of a list it is shown in.
    std::optional<std::string> nickname;
    if (info.nickname) nickname = proto::ShowableText(*info.nickname);
    // The master and local flags are worked out at this moment; a Player already handed out does
    // not follow a later change of master.
    return Player{info.actor, std::move(nickname), info.actor == MasterActor(), info.actor == LocalActor(),
                  info.bot, info.away};
}

std::vector<Player> RoomClient::Players() const {
    std::vector<Player> players;
    if (!room_) return players;
    for (const auto& p : room_->players) players.push_back(MakePlayer(p));
    return players;
}

std::optional<Player> RoomClient::FindPlayer(int actor) const {
    if (!room_) return std::nullopt;
    for (const auto& p : room_->players) {
        if (p.actor == actor) return MakePlayer(p);
    }
    return std::nullopt;
}

bool RoomClient::CloseConnection(int actor) {
    if (!InRoomFor("CloseConnection")) return false;
    if (!IsMasterClient()) {
        Log(LogLevel::Warn, "CloseConnection refused: only the master client may close a connection");
        return false;
    }
    if (actor == LocalActor() || !FindPlayer(actor)) {
        Log(LogLevel::Warn,
            "CloseConnection ignored: no other player with actor number " + std::to_string(actor));
        return false;
    }
    return Queue(proto::CloseConnection{actor});
}

void RoomClient::LeaveRoomView() {
    room_.reset();
    objects_.clear();
}

// ---- networked objects, calls and streams ----

int RoomClient::NextViewId() {
    // Slot 0 is not handed out. The search starts after the slot given last and wraps around: if
    // kViewIdsPerActor were 1000, actor 3 would go from slot 999 to slot 1, id 3001. It returns 0
    // when every slot is taken.
    constexpr int kSlots = proto::kViewIdsPerActor - 1;
    const int base = LocalActor() * proto::kViewIdsPerActor;
    for (int i = 1; i <= kSlots; ++i) {
        const int slot = (lastViewSlot_ + i - 1) % kSlots + 1;
        // viewIdInUse_, when set, can hold back an id that objects_ does not list.
        if (!objects_.contains(base + slot) && !(viewIdInUse_ && viewIdInUse_(base + slot))) {
            lastViewSlot_ = slot;
            return base + slot;
        }
    }
    return 0;
}

int RoomClient::Instantiate(const std::string& templateName, const proto::Vec3& position,
                            const proto::Quat& rotation, uint8_t group, proto::ValueList data,
                            bool roomObject) {
    if (!InRoomFor("Instantiate")) return 0;
    const int viewId = NextViewId();
    if (viewId == 0) {
        Log(LogLevel::Error, "Instantiate of '" + templateName + "' impossible: every view id is in use");
        return 0;
    }
    proto::ObjectSpawn spawn{viewId, templateName, position, rotation, group, roomObject, std::move(data)};
    if (!Queue(proto::CreateObject{std::move(spawn)})) return 0;
    // Entered without waiting for the server, so that the next call picks another id and OwnerOf
    // knows this object at once.
    objects_[viewId] = NetObject{LocalActor(), roomObject};
    return viewId;
}

// Returns 0 outside a room and for an unknown object. Ids below kFirstDynamicViewId go to the
// present master client without a lookup, and a room object follows the master too, whoever
// created it.
int RoomClient::OwnerOf(int viewId) const {
    if (!room_ || viewId <= 0) return 0;
    if (viewId < proto::kFirstDynamicViewId) return room_->masterActor;
    auto it = objects_.find(viewId);
    if (it == objects_.end()) return 0;
    return it->second.roomObject ? room_->masterActor : it->second.creator;
}

bool RoomClient::Destroy(int viewId) {
    if (!InRoomFor("Destroy")) return false;
    const int owner = OwnerOf(viewId);
    if (owner == 0) {
        Log(LogLevel::Warn, "Destroy of view " + std::to_string(viewId) + " ignored: no such object");
        return false;
    }
    if (owner != LocalActor() && !IsMasterClient()) {
        Log(LogLevel::Warn, "Destroy of view " + std::to_string(viewId) + " refused: it belongs to actor " +
                                std::to_string(owner) +
                                ", and only its owner or the master client may destroy it");
        return false;
    }
    if (!Queue(proto::DestroyObject{viewId})) return false;
    // Forgotten only once the request is queued. A second Destroy of the same dynamic id then
    // finds no owner and is ignored.
    objects_.erase(viewId);
    return true;
}

bool RoomClient::DestroyOwnObjects() {
    if (!InRoomFor("DestroyOwnObjects")) return false;
    if (!Queue(proto::DestroyOwnObjects{})) return false;
    // Room objects this client created stay listed, because OwnerOf gives them to the master
    // client.
    std::erase_if(objects_, [this](const auto& entry) {
        return entry.second.creator == LocalActor() && !entry.second.roomObject;
    });
    return true;
}

bool RoomClient::SendRemoteCall(int viewId, const std::string& method, proto::Target target,
                                proto::ValueList args, int targetActor) {
    if (!InRoomFor("SendRemoteCall")) return false;
    return Queue(proto::RemoteCall{viewId, method, target, targetActor, std::move(args)});
}

bool RoomClient::SendState(int viewId, proto::ValueList values) {
    if (!InRoomFor("SendState")) return false;
    if (!IsMine(viewId)) {
        Log(LogLevel::Warn,
            "SendState of view " + std::to_string(viewId) + " refused: not owned by this client");
        return false;
    }
    // Reported as success, so a record skipped while away does not look like a refusal.
    if (rejoinBy_) return true;  // nothing to stream to while away
    return Queue(proto::StateStream{viewId, std::move(values)});
}

// ---- pumping ----

void RoomClient::Pack() {
    // Until the transport is up everything stays queued, which lets the Connected event still put
    // Hello in front.
    if (!transport_ || !transportUp_) return;
    for (size_t ch = 0; ch < 2; ++ch) {
        if (out_[ch].empty()) continue;
        const auto channel = static_cast<proto::Channel>(ch);
        const size_t limit =
            channel == proto::Channel::Unreliable ? proto::kMaxDatagramBytes : proto::kMaxPacketBytes;
        proto::ForEachPacket(out_[ch], limit,
                             [&](std::span<const uint8_t> p) { transport_->Send(channel, p); });
        out_[ch].clear();
    }
}

void RoomClient::Flush() {
    Pack();
    if (transport_ && transportUp_) transport_->Flush();
}

void RoomClient::Service() {
    if (!transport_) return;
    // Handed to the transport only: what the frame adds goes with it in one flush at its end.
    Pack();
    polled_.clear();
    transport_->Poll(polled_);
    for (TransportEvent& ev : polled_) OnTransportEvent(ev);
    // Catches a server that accepts the connection and then stays silent. welcomeBy_ is set only
    // for a first connection; a rejoin is bounded by rejoinBy_.
    if (welcomeBy_ && connecting_ && Now() > *welcomeBy_) {
        transport_->Close();
        OnConnectionLost("the server did not answer within " + std::to_string(static_cast<int>(kWelcomeSeconds)) +
                         " s");
    }
    ServiceHandOver();
    // A server that never answers the question must not hold up the join, so the request then goes
    // the ordinary way.
    if (locating_ && std::chrono::steady_clock::now() > locating_->by) {
        std::vector<uint8_t> request = std::move(locating_->request);
        locating_.reset();
        AskHere(std::move(request), "no word of where the room lives");
    }
    ServiceRejoin();
    // Takes along what this round queued, such as Hello after the transport opened or the messages
    // repeated after a rejoin.
    Pack();
}

void RoomClient::OnTransportEvent(TransportEvent& ev) {
    switch (ev.kind) {
        case TransportEvent::Kind::Connected: {
            // An opening that was given up meanwhile is not greeted.
            if (!connecting_) break;
            transportUp_ = true;
            // Hello goes first, ahead of requests made while the connection was opening.
            std::vector<uint8_t> queued = std::move(out_[0]);
            out_[0].clear();
            if (rejoinBy_) {
                // Only the way back into the seat: the rest of what was made meanwhile is stale.
                out_[1].clear();
                // No room message is lost by this: while away, Queue puts them in sentLog_ alone,
                // and OnRejoined sends them from there.
                queued.clear();
                Queue(proto::Hello{proto::kProtocolVersion, gameVersion_, nickname_});
                // The count tells the server how many of its messages for this seat have arrived
                // here.
                Queue(proto::Rejoin{seat_->room, seat_->actor, seat_->secret, seat_->received});
                break;
            }
            if (!Queue(proto::Hello{proto::kProtocolVersion, gameVersion_, nickname_})) {
                transport_->Close();
                OnConnectionLost("the game version or nickname is over the protocol limits");
                break;
            }
            welcomeBy_ = Now() + kWelcomeSeconds;
            out_[0].insert(out_[0].end(), queued.begin(), queued.end());
            break;
        }
        case TransportEvent::Kind::Received:
            OnPacket(ev.data, ev.channel);
            break;
        case TransportEvent::Kind::Disconnected:
            OnConnectionLost(ev.reason);
            break;
    }
}

void RoomClient::OnPacket(std::span<const uint8_t> packet, proto::Channel channel) {
    // Packets left over from a connection already given up are ignored.
    if (!connected_ && !connecting_) return;
    proto::DecodeStatus frames = proto::ForEachFrame(packet, [&](std::span<const uint8_t> bytes) {
        // Counted before decoding, so a message that cannot be read still counts as received when
        // a rejoin reports the number.
        if (channel == proto::Channel::Reliable) CountReceived();
        proto::Message m;
        proto::DecodeStatus status = proto::Decode(bytes, m);
        if (!status.Ok()) {
            return Log(LogLevel::Error,
                       "message from the server dropped: " + proto::DescribeDecodeError(status));
        }
        Accept(std::move(m));
    });
    if (!frames.Ok())
        Log(LogLevel::Error, "packet from the server cut short: " + proto::DescribeDecodeError(frames));
}

// Connection and seat change here, on arrival, while the room view changes only when the message
// is taken out of inbox_ and applied. While dispatch is paused the two can therefore differ.
void RoomClient::Accept(proto::Message m) {
    if (auto* welcome = std::get_if<proto::Welcome>(&m)) {
        connected_ = true;
        connecting_ = false;
        roomsElsewhere_ = welcome->roomsElsewhere;
        welcomeBy_.reset();
        if (rejoinBy_) return;  // the owner is still in its room, not newly connected
    } else if (auto* closed = std::get_if<proto::Closed>(&m)) {
        // GiveUpRejoin delivers a Closed of its own, so this one must not go into inbox_ as well.
        if (rejoinBy_) return GiveUpRejoin("the server turned the rejoin away: " + closed->reason);
        // The server hangs up after this; the transport's own notice must not count twice.
        connected_ = connecting_ = transportUp_ = false;
        transport_->Close();
        handOver_.reset();
        seat_.reset();
    } else if (auto* back = std::get_if<proto::Rejoined>(&m)) {
        if (!rejoinBy_) return;  // given up meanwhile
        OnRejoined(*back);
    } else if (auto* failed = std::get_if<proto::RequestFailed>(&m); failed && failed->request == MsgType::Rejoin) {
        // This answers the client's own Rejoin and no request of the owner, who hears of it
        // through the Closed that GiveUpRejoin delivers.
        if (rejoinBy_) GiveUpRejoin("the server refused the seat: " + failed->text);
        return;
    } else if (auto* joined = std::get_if<proto::RoomJoined>(&m)) {
        TakeSeat(*joined);
        // Relies on room requests being answered in the order they were sent, so the front one is
        // the one that succeeded.
        if (!roomRequests_.empty()) roomRequests_.pop_front();
    } else if (std::holds_alternative<proto::RoomLeft>(m)) {
        // With no seat left, a connection lost after this ends in Closed and not in a rejoin.
        seat_.reset();
        sentLog_.clear();
        sentLogBytes_ = 0;
    } else if (auto* h = std::get_if<proto::HandOver>(&m)) {
        return FollowHandOver(*h);
    } else if (auto* where = std::get_if<proto::RoomLocation>(&m)) {
        return OnRoomLocation(*where);
    } else if (auto* refused = std::get_if<proto::ErrorReply>(&m);
               refused && refused->request == MsgType::LocateRoom) {
        // The time limit may have released the request already; the refusal then has nothing left
        // to decide.
        if (!locating_) return;
        std::vector<uint8_t> request = std::move(locating_->request);
        locating_.reset();
        return AskHere(std::move(request), "the server would not say where the room lives: " + refused->text);
    } else if (std::holds_alternative<proto::RoomJoined>(m) ||
               std::holds_alternative<proto::RequestFailed>(m)) {
        if (!roomRequests_.empty()) roomRequests_.pop_front();
    }
    inbox_.push_back(std::move(m));
}

// ---- hand-over ----

void RoomClient::FollowHandOver(const proto::HandOver& m) {
    // A hand-over has to match the oldest unanswered request. Only encoded bytes are kept, so the
    // type is read from them.
    if (roomRequests_.empty() || proto::PeekType(roomRequests_.front()) != m.request) {
        return Log(LogLevel::Error, "hand-over for a request this client did not make ignored");
    }
    std::vector<uint8_t> repeat = std::move(roomRequests_.front());
    // Taken off the list before the checks below, because each failure there delivers its own
    // RequestFailed.
    roomRequests_.pop_front();
    const std::string what = proto::MessageName(m.request);
    if (handOver_) {
        return Deliver(proto::RequestFailed{m.request, proto::FailReason::Unreachable,
                                            what + " not followed: another hand-over is under way"});
    }
    std::unique_ptr<Transport> there = m.port > 0 && m.port <= 0xFFFF
                                           ? transport_->Redirect(m.host, static_cast<uint16_t>(m.port))
                                           : nullptr;
    if (!there) {
        return Deliver(proto::RequestFailed{m.request, proto::FailReason::Unreachable,
                                            what + ": the room's server cannot be reached from here"});
    }
    Log(LogLevel::Debug,
        what + " handed over to " + (m.host.empty() ? "port " : m.host + ":") + std::to_string(m.port));
    // The present connection stays in use until the room's server answers with RoomJoined, so a
    // leg that fails costs no more than this request.
    handOver_ = HandOverLeg{m.request, std::move(repeat), m.token, std::move(there),
                            std::chrono::steady_clock::now() + kHandOverConnectTime};
    handOver_->transport->Open();
}

void RoomClient::ServiceHandOver() {
    if (!handOver_) return;
    std::vector<TransportEvent> events;
    // Kept apart from handOver_, which the events below may reset. After a completed join the same
    // transport lives on as transport_; after a failure it is gone, and the pointer is only
    // compared, not used.
    Transport* there = handOver_->transport.get();
    there->Poll(events);
    for (TransportEvent& ev : events) {
        // Once the room's server took the request, the rest is the client's own traffic; after a
        // failure, the rest of that connection is of no interest.
        if (!handOver_) {
            if (transport_.get() == there) OnTransportEvent(ev);
            continue;
        }
        switch (ev.kind) {
            case TransportEvent::Kind::Connected: {
                handOver_->connected = true;
                std::vector<uint8_t> packet;
                // Hello, the token if there is one and the stored request travel in one packet, so
                // the request need not wait for this server's Welcome.
                proto::AppendMessage(packet, proto::Hello{proto::kProtocolVersion, gameVersion_, nickname_},
                                     scratch_);
                if (!handOver_->direct)
                    proto::AppendMessage(packet, proto::PresentToken{handOver_->token}, scratch_);
                proto::AppendFrame(packet, handOver_->repeat);
                handOver_->transport->Send(proto::Channel::Reliable, packet);
                break;
            }
            case TransportEvent::Kind::Received:
                OnHandOverPacket(ev.data);
                break;
            case TransportEvent::Kind::Disconnected:
                LegFailed(proto::FailReason::Unreachable,
                          "the room's server could not be reached: " + ev.reason);
                break;
        }
    }
    // Checked after the events, so a leg that opened in this same round is not counted as late.
    if (handOver_ && !handOver_->connected && std::chrono::steady_clock::now() > handOver_->connectBy) {
        LegFailed(proto::FailReason::Unreachable, "the room's server did not answer; try again");
    }
}

void RoomClient::OnHandOverPacket(std::span<const uint8_t> packet) {
    // Serves as a mark once handOver_ is reset: if transport_ has this address, an earlier frame
    // of the packet completed the join.
    const Transport* leg = handOver_->transport.get();
    proto::ForEachFrame(packet, [&](std::span<const uint8_t> bytes) {
        // Once the request is answered, the rest is the seat's own reliable traffic; after a
        // failure, the rest of that connection is of no interest.
        if (!handOver_ && transport_.get() != leg) return;
        // RoomJoined itself is not counted, since handOver_ is still set when it arrives. The
        // frame after it is the seat's first, which fits TakeSeat starting the count at 0.
        if (!handOver_) CountReceived();
        proto::Message m;
        if (!proto::Decode(bytes, m).Ok())
            return Log(LogLevel::Error, "message from the room's server dropped");
        if (!handOver_) return Accept(std::move(m));
        // A message without a branch here, such as this server's Welcome, passes without an event,
        // because the owner is connected already.
        if (auto* failed = std::get_if<proto::RequestFailed>(&m)) {
            // Straight at a room that is not there (any more), or at a loop that takes no more
            // rooms or players: the lobby's word was stale, and the old way may still find it.
            const bool stale = failed->reason == proto::FailReason::NotFound ||
                               failed->reason == proto::FailReason::ServerFull;
            if (handOver_->direct && stale) return LegFailed(failed->reason, failed->text);
            FailHandOver(failed->reason, failed->text);
        } else if (auto* closed = std::get_if<proto::Closed>(&m)) {
            LegFailed(proto::FailReason::ServerFull,
                      "the room's server turned the connection away: " + closed->reason);
        } else if (std::holds_alternative<proto::HandOver>(m)) {
            // A second hand-over is not followed, so a request cannot be passed from server to
            // server without end.
            LegFailed(proto::FailReason::Unreachable, "the room's server sent the request on again");
        } else if (auto* refused = std::get_if<proto::ErrorReply>(&m)) {
            Log(LogLevel::Warn, "the room's server: " + refused->text);
        } else if (auto* joined = std::get_if<proto::RoomJoined>(&m)) {
            CompleteHandOver();
            TakeSeat(*joined);
            // Put in directly and not through Accept, which would drop the front of roomRequests_;
            // this request left that list when its leg began.
            inbox_.push_back(std::move(m));
        }
    });
}

void RoomClient::FailHandOver(proto::FailReason reason, const std::string& text) {
    // Read before the reset below. The main connection is not touched, so the owner stays
    // connected and can ask again.
    const proto::MsgType request = handOver_->request;
    handOver_->transport->Close();
    handOver_.reset();
    Log(LogLevel::Info, std::string(proto::MessageName(request)) + " after a hand-over failed: " + text);
    Deliver(proto::RequestFailed{request, reason, text});
}

void RoomClient::LegFailed(proto::FailReason reason, const std::string& text) {
    // A leg the server handed over has no other way to go, so its failure fails the request. A
    // direct leg came from this client's own question, and its request can still be asked over the
    // main connection.
    if (!handOver_->direct) return FailHandOver(reason, text);
    std::vector<uint8_t> request = std::move(handOver_->repeat);
    handOver_->transport->Close();
    handOver_.reset();
    AskHere(std::move(request), "straight to the room's loop failed: " + text);
}

void RoomClient::CompleteHandOver() {
    ++(handOver_->direct ? directJoins_ : handOvers_);
    // What was queued for the old connection still goes there; then it is let go.
    Flush();
    transport_->Close();
    // connected_ is left as it is, so the owner sees no disconnect when the transports change. The
    // pointer is moved out before handOver_ is reset, which would otherwise destroy the new
    // connection.
    transport_ = std::move(handOver_->transport);
    transportUp_ = true;
    handOver_.reset();
}

std::optional<RoomEvent> RoomClient::NextEvent() {
    // The next message is applied only when the events of the last one are out, so the view fits
    // the event in hand. A message that makes no event, such as PlayerLeft for an unknown actor,
    // sends the loop on to the next. While paused_ is set, messages gather in inbox_.
    while (!paused_) {
        if (!ready_.empty()) {
            RoomEvent e = std::move(ready_.front());
            ready_.pop_front();
            return e;
        }
        if (inbox_.empty()) break;
        proto::Message m = std::move(inbox_.front());
        inbox_.pop_front();
        std::visit(RoomClientApply{*this}, m);
    }
    return std::nullopt;
}

// Brings the view up to date with everything that has arrived, whether paused_ is set or not. The
// events stay in ready_, in order, for later NextEvent calls, so the view can then be ahead of the
// event being handed out.
void RoomClient::ApplyArrived() {
    while (!inbox_.empty()) {
        proto::Message m = std::move(inbox_.front());
        inbox_.pop_front();
        std::visit(RoomClientApply{*this}, m);
    }
}

}  // namespace bs::net
