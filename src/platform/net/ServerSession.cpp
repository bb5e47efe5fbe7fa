/*
 * Converts the game's values, options and events to and from the protocol types, around a
 * RoomClient that the session takes over. Outgoing calls convert their arguments and go straight
 * to the client. In the other direction Poll() draws the client's events one by one and
 * Translate() turns each into a SessionEvent or swallows it. The client's view moves forward only
 * as its events are drawn, so what Translate() reads from it (room list, local actor, master)
 * matches the event in hand. No room state is copied here: the getters convert the client's
 * current view afresh at each call.
 */
#include "platform/net/ServerSession.h"

namespace bs::net {

namespace {

// Arguments are positional: the order is kept and no value is dropped, so entry i of the result is
// args[i].
proto::ValueList ToWireList(const Args& args) {
    proto::ValueList out;
    out.reserve(args.size());
    for (const Arg& a : args) out.push_back(ServerSession::ToWire(a));
    return out;
}

// False when a value has a type the game never sends (null, table); the whole list is then refused.
bool FromWireList(const proto::ValueList& values, Args& out) {
    // Emptied first because the caller may reuse the list. After a refusal it still holds the
    // values before the bad one: for {1, null, 2} it returns false with {1} in it, so callers must
    // drop or clear it.
    out.clear();
    out.reserve(values.size());
    for (const proto::Value& v : values) {
        Arg a;
        if (!ServerSession::FromWire(v, a)) return false;
        out.push_back(std::move(a));
    }
    return true;
}

proto::PropertyTable ToWireTable(const Properties& p) {
    proto::PropertyTable t;
    for (const auto& [k, v] : p) t.Set(k, ServerSession::ToWire(v));
    return t;
}

// Entries are found by key, not by position, so one that FromWire() refuses is left out and the
// rest survive: {a: 5, b: null} becomes {a: 5}. Compare FromWireList(), where a gap would shift
// the later arguments.
Properties FromWireTable(const proto::PropertyTable& t) {
    Properties p;
    for (const auto& e : t.Entries()) {
        Arg a;
        if (ServerSession::FromWire(e.value, a)) p[e.key] = std::move(a);
    }
    return p;
}

proto::RoomOptions ToWireOptions(const RoomOptions& o) {
    proto::RoomOptions w;
    w.maxPlayers = o.maxPlayers;
    w.visible = o.isVisible;
    w.open = o.isOpen;
    w.properties = ToWireTable(o.customRoomProperties);
    w.lobbyKeys = o.customRoomPropertiesForLobby;
    return w;
}

proto::Target ToWireTarget(Target t) {
    // There is no case for a single player: SendRpc() picks that target itself from the actor
    // number. A value outside these cases falls through to All.
    switch (t) {
        case Target::All: return proto::Target::All;
        case Target::AllBuffered: return proto::Target::AllBuffered;
        case Target::MasterClient: return proto::Target::MasterClient;
        case Target::Others: return proto::Target::Others;
        case Target::OthersBuffered: return proto::Target::OthersBuffered;
        case Target::AllViaServer: return proto::Target::AllViaServer;
    }
    return proto::Target::All;
}

PlayerInfo FromPlayer(const Player& p) {
    // Filled by position, so the order must follow the declaration of PlayerInfo; several
    // neighbours are bools, and swapping two of them would still compile.
    return PlayerInfo{p.actor, p.nickname, p.isMaster, p.isLocal, p.isBot, p.isAway};
}

// Starts from a fresh event, so when Translate() assigns it nothing from the caller's previous
// poll stays behind in fields the new kind does not set.
SessionEvent Ev(SessionEvent::Kind k) {
    SessionEvent e;
    e.kind = k;
    return e;
}

}  // namespace

ServerSession::ServerSession(std::unique_ptr<RoomClient> client) : client_(std::move(client)) {}

proto::Value ServerSession::ToWire(const Arg& a) {
    // Visits whichever alternative the argument holds and builds the wire value from it, so each
    // type an Arg can hold needs a matching proto::Value constructor.
    return std::visit([](const auto& v) { return proto::Value(v); }, a);
}

bool ServerSession::FromWire(const proto::Value& v, Arg& out) {
    using T = proto::ValueType;
    // The tag is checked before Get() is dereferenced, so each case must ask for exactly the type
    // its tag names. A refused type leaves the output untouched.
    switch (v.Type()) {
        case T::Int: out = *v.Get<int32_t>(); return true;
        case T::Float: out = *v.Get<float>(); return true;
        case T::Bool: out = *v.Get<bool>(); return true;
        case T::String: out = *v.Get<std::string>(); return true;
        case T::Bytes: out = *v.Get<proto::Bytes>(); return true;
        case T::IntArray: out = *v.Get<std::vector<int32_t>>(); return true;
        case T::FloatArray: out = *v.Get<std::vector<float>>(); return true;
        case T::StringArray: out = *v.Get<std::vector<std::string>>(); return true;
        default: return false;
    }
}

void ServerSession::Connect(const std::string& gameVersion, const std::optional<std::string>& nickname) {
    // An absent nickname is passed on as absent, not as "", since the server and the other players
    // tell the two apart.
    client_->Connect(gameVersion, nickname);
}

std::vector<RoomInfo> ServerSession::RoomList() const {
    std::vector<RoomInfo> out;
    for (const proto::RoomInfo& r : client_->RoomList())
        out.push_back(RoomInfo{r.name, r.playerCount, r.maxPlayers, r.open, r.visible, FromWireTable(r.lobbyProperties)});
    return out;
}

void ServerSession::CreateRoom(const std::string& name, const RoomOptions& options) {
    client_->CreateRoom(name, ToWireOptions(options));
}

void ServerSession::JoinOrCreateRoom(const std::string& name, const RoomOptions& options) {
    client_->JoinOrCreateRoom(name, ToWireOptions(options));
}

std::vector<PlayerInfo> ServerSession::Players() const {
    std::vector<PlayerInfo> out;
    for (const Player& p : client_->Players()) out.push_back(FromPlayer(p));
    return out;
}

Properties ServerSession::RoomProperties() const { return FromWireTable(client_->RoomProperties()); }

void ServerSession::SetRoomProperties(const Properties& changed) { client_->SetRoomProperties(ToWireTable(changed)); }

void ServerSession::SendRpc(int viewId, const std::string& method, Target target, int targetActor, const Args& args) {
    // An actor number above 0 wins over the target argument: target Others with actor 3 goes to
    // player 3 alone. With 0 or less the target decides.
    proto::Target t = targetActor > 0 ? proto::Target::Player : ToWireTarget(target);
    // The client's answer is not passed on, so the caller does not learn here that a call was
    // refused, for example outside a room.
    client_->SendRemoteCall(viewId, method, t, ToWireList(args), targetActor);
}

int ServerSession::SendInstantiate(const std::string& templateName, const glm::vec3& position,
                                   const glm::quat& rotation, int group, const Args& data) {
    // Returns the new view id, or 0 when the client could not create the object. The group is
    // narrowed to eight bits, so only 0 to 255 survive unchanged; 256 would become 0.
    return client_->Instantiate(templateName, proto::Vec3{position.x, position.y, position.z},
                                proto::Quat{rotation.x, rotation.y, rotation.z, rotation.w},
                                static_cast<uint8_t>(group), ToWireList(data));
}

void ServerSession::SendStream(int viewId, const Args& values) { client_->SendState(viewId, ToWireList(values)); }

bool ServerSession::Poll(SessionEvent& out) {
    // Loops because a swallowed event must not look like an empty queue: the next one is tried at
    // once. False means that nothing is waiting or that dispatch is paused; the output may then
    // still have been overwritten by a call or stream record that was dropped halfway.
    while (auto e = client_->NextEvent())
        if (Translate(std::move(*e), out)) return true;
    return false;
}

bool ServerSession::Translate(RoomEvent&& ev, SessionEvent& out) {
    using K = SessionEvent::Kind;
    return std::visit(
        [&](auto&& e) -> bool {
            using E = std::decay_t<decltype(e)>;
            // The branches are chosen at compile time because each reads members that only its own
            // event type has; a plain if would not compile.
            if constexpr (std::is_same_v<E, event::ConnectedToMaster>) {
                out = Ev(K::ConnectedToMaster);
            } else if constexpr (std::is_same_v<E, event::Disconnected>) {
                out = Ev(K::Disconnected);
                out.text = e.cause;
            } else if constexpr (std::is_same_v<E, event::LobbyJoined>) {
                out = Ev(K::JoinedLobby);
            } else if constexpr (std::is_same_v<E, event::RoomListUpdated>) {
                out = Ev(K::RoomList);
                // The event carries no rooms itself; the list is read from the client, which has
                // already taken this update in.
                out.rooms = RoomList();
            } else if constexpr (std::is_same_v<E, event::RoomCreated>) {
                out = Ev(K::CreatedRoom);
            } else if constexpr (std::is_same_v<E, event::RoomJoined>) {
                out = Ev(K::JoinedRoom);
            } else if constexpr (std::is_same_v<E, event::RoomLeft>) {
                out = Ev(K::LeftRoom);
                // The text is passed on only when a person took this bot's place; for other
                // reasons it stays unset.
                if (e.reason == proto::LeaveReason::PlaceTaken) out.text = e.text;
            } else if constexpr (std::is_same_v<E, event::JoinFailed>) {
                // Any request type other than create and random join is reported as a failed join.
                out = Ev(e.request == proto::MsgType::CreateRoom       ? K::CreateRoomFailed
                         : e.request == proto::MsgType::JoinRandomRoom ? K::JoinRandomFailed
                                                                       : K::JoinRoomFailed);
                // The server's own words come first; the standard text for the reason fills in
                // when there are none.
                out.text = e.text.empty() ? proto::FailReasonText(e.reason) : e.text;
            } else if constexpr (std::is_same_v<E, event::PlayerEntered>) {
                out = Ev(K::PlayerEntered);
                out.player = FromPlayer(e.player);
            } else if constexpr (std::is_same_v<E, event::PlayerLeft>) {
                out = Ev(K::PlayerLeft);
                out.player = FromPlayer(e.player);
            } else if constexpr (std::is_same_v<E, event::MasterClientSwitched>) {
                out = Ev(K::MasterSwitched);
                out.player = FromPlayer(e.newMaster);
            } else if constexpr (std::is_same_v<E, event::RoomPropertiesChanged>) {
                out = Ev(K::RoomProperties);
                out.properties = FromWireTable(e.changed);
            } else if constexpr (std::is_same_v<E, event::RemoteCallReceived>) {
                out = Ev(K::Rpc);
                out.viewId = e.viewId;
                out.text = e.method;
                // The last flag is true for a call of this client that the server gave back to it.
                out.info = CallInfo{e.sender.actor, e.sender.isMaster, e.sender.actor == client_->LocalActor()};
                // A call with an unreadable argument is dropped whole rather than run with some
                // arguments missing.
                if (!FromWireList(e.args, out.args)) return false;
            } else if constexpr (std::is_same_v<E, event::ObjectCreated>) {
                out = Ev(K::Instantiate);
                out.viewId = e.spawn.viewId;
                out.text = e.spawn.templateName;
                const auto& p = e.spawn.position;
                const auto& r = e.spawn.rotation;
                out.position = glm::vec3(p[0], p[1], p[2]);
                // The wire order is x, y, z, w, while this constructor takes w first: no rotation
                // arrives as (0, 0, 0, 1) and becomes quat(1, 0, 0, 0).
                out.rotation = glm::quat(r[3], r[0], r[1], r[2]);
                out.group = e.spawn.group;
                // Whether the creator is master is judged by the master at the time this event is
                // drawn.
                out.info = CallInfo{e.creator, e.creator == client_->MasterActor(), false};
                // Unlike a call, a creation is kept when its data cannot be read, with empty
                // arguments: dropping it would leave later calls and records for this view id
                // without their object.
                if (!FromWireList(e.spawn.data, out.args)) out.args.clear();
            } else if constexpr (std::is_same_v<E, event::ObjectDestroyed>) {
                out = Ev(K::Destroy);
                out.viewId = e.viewId;
            } else if constexpr (std::is_same_v<E, event::StateReceived>) {
                out = Ev(K::Stream);
                out.viewId = e.viewId;
                out.info = CallInfo{e.sender, e.sender == client_->MasterActor(), false};
                // One unreadable value drops the whole record, as its values are told apart only
                // by position.
                if (!FromWireList(e.values, out.args)) return false;
            } else if constexpr (std::is_same_v<E, event::PlayerAway>) {
                out = Ev(K::PlayerAway);
                out.player = FromPlayer(e.player);
            } else if constexpr (std::is_same_v<E, event::PlayerBack>) {
                out = Ev(K::PlayerBack);
                out.player = FromPlayer(e.player);
            } else if constexpr (std::is_same_v<E, event::ConnectionInterrupted>) {
                out = Ev(K::Reconnecting);
            } else if constexpr (std::is_same_v<E, event::Rejoined>) {
                out = Ev(K::Reconnected);
            } else if constexpr (std::is_same_v<E, event::RequestRefused>) {
                out = Ev(K::Error);
                out.text = e.text;
            } else if constexpr (std::is_same_v<E, event::ServerNotice>) {
                out = Ev(K::Notice);
                out.text = e.text;
            } else {
                return false;  // nickname changes: the player list already shows them
            }
            return true;
        },
        std::move(ev));
}

}  // namespace bs::net
