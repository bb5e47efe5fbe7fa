/*
 * Puts the game's frame loop on top of a RoomClient, which talks either to a real server or to a
 * LoopbackServer owned here for offline play. Requests go straight to the client; what comes back
 * waits there as events until BeginFrame hands them to the On overloads, which update objects or
 * notify the callbacks. Networked objects are found by view id in identities_, and creating_
 * carries a creation's data to the object being built. LateFrame writes the state streams and
 * EndFrame flushes them. Offline, AnswerOffline runs the server right after a request, yet the
 * notifications still come from BeginFrame.
 */
#include "platform/net/Network.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/engine/Application.h"
#include "platform/engine/Context.h"
#include "platform/engine/Resources.h"
#include "platform/net/GameServerConfig.h"
#include "platform/net/LoopbackTransport.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/net/RoomClient.h"

namespace bs::net {

const char* ArgTypeName(const Arg& a) {
    // The order must follow the alternatives of Arg, since the variant's index picks the name: a
    // ByteArray has index 4 and gives "byte[]".
    static constexpr const char* kNames[] = {"int",    "float", "bool",    "string",
                                             "byte[]", "int[]", "float[]", "string[]"};
    return kNames[a.index()];
}

proto::Value ToWire(const Arg& a) {
    return std::visit([](const auto& v) { return proto::Value(v); }, a);
}

bool FromWire(const proto::Value& v, Arg& out) {
    using T = proto::ValueType;
    // Each case reads the type its tag names, so the result is used without a further check. On
    // false, out keeps its former value.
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

namespace {

proto::ValueList ToWireList(const Args& args) {
    proto::ValueList out;
    out.reserve(args.size());
    for (const Arg& a : args) out.push_back(ToWire(a));
    return out;
}

// False when a value has a type the game never sends (null, table); the whole list is then refused.
bool FromWireList(const proto::ValueList& values, Args& out) {
    // After a refusal out still holds the values converted before the bad one, so a caller must
    // not use it when this returns false.
    out.clear();
    out.reserve(values.size());
    for (const proto::Value& v : values) {
        Arg a;
        if (!FromWire(v, a)) return false;
        out.push_back(std::move(a));
    }
    return true;
}

// A room made offline keeps the four places of the game's rooms.
RoomOptions OfflineRoom() {
    RoomOptions options;
    options.maxPlayers = 4;
    return options;
}

// Target::Player has no counterpart here: SendRpc chooses it itself when it is given an actor
// number. The last return only serves a value outside the enum.
proto::Target ToWireTarget(Target t) {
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

}  // namespace

Network::Network(bs::Context& ctx) : ctx_(ctx) {
    UseServer(nullptr);
}

Network::~Network() {
    client_.reset();  // its last words go to the server before the server goes
}

Network* Network::Of(bs::Context& ctx) {
    return ctx.GetSystem<Network>();
}

// ---------------------------------------------------------------- connection

void Network::UseServer(std::unique_ptr<Transport> transport) {
    // The client goes first because its transport may still have something to say to the server
    // owned here.
    client_.reset();
    ownServer_.reset();
    if (!transport) {
        // The same rules as the game's room servers: what a real room would refuse, this one refuses.
        ownServer_ = std::make_unique<LoopbackServer>(GameServerConfig(ctx_.resources().AssetsDir()));
        transport = ownServer_->NewTransport();
    }
    // A new client knows nothing of the one before, so the bot flag and the view id check are set
    // again. The nickname is passed along with Connect.
    client_ = std::make_unique<RoomClient>(std::move(transport));
    client_->SetBot(bot_);
    // An object that outlived its room (or the offline play before) keeps its view id.
    client_->SetViewIdInUse([this](int viewId) { return identities_.contains(viewId); });
    // With a transport from outside, connecting waits for ConnectUsingSettings. The own server is
    // connected to right here.
    if (!ownServer_) return;
    client_->Connect(gameVersion, nickname_);
    AnswerOffline();
}

void Network::AnswerOffline() {
    // A request made while notifications are handed out is answered with the next frame's, as
    // online: a handler that asks again on each answer cannot keep one frame from ending.
    if (!ownServer_ || dispatching_) return;
    // The server's clock follows the later of the two game clocks and never runs back: at 10.0
    // with the game at 10.5 it advances by 0.5, with the game at 9.0 it stays.
    const double now = std::max(ctx_.time().Now(), ctx_.time().UnscaledNow());
    if (now > ownServer_->Now()) ownServer_->Advance(now - ownServer_->Now());
    // Connecting takes two round trips (the connection, then the greeting); a request one.
    for (int round = 0; round < 4; ++round) {
        client_->Service();
        // Step counts packets, not connections, so the first round may return 0 although it has
        // just opened the link. Only from the second round on does 0 mean that nothing is under
        // way.
        if (ownServer_->Step() == 0 && round > 0) break;
    }
    // The last Step may have queued answers that no Service has picked up yet.
    client_->Service();
    client_->ApplyArrived();
}

void Network::ConnectUsingSettings() {
    if (OfflineMode()) return;  // connected to its own server from the start
    // Cancels a retry still waiting, so BeginFrame does not start a second one on top of this.
    reconnectAt_.reset();
    client_->Connect(gameVersion, nickname_);
}

void Network::Disconnect() {
    // Nothing can part a client from its own server: it only leaves the room.
    if (OfflineMode()) return LeaveRoom();
    reconnectAt_.reset();
    // Marks the coming Closed event as wanted, so that ReconnectAfterLoss plans no retry. It is
    // set only when there is a connection to end; otherwise the mark would linger and swallow the
    // retry of a later, real loss.
    endedHere_ = client_->IsConnected() || client_->IsConnecting();
    client_->Disconnect();
}

void Network::FollowBackground() {
    const bool background = bs::Application::Of(ctx_).inBackground;
    // Only a change counts. Going to the background notes the time, and coming back tells the
    // client how long it lasted: away at 100 and back at 130 passes 30 seconds.
    if (background == inBackground_) return;
    inBackground_ = background;
    if (background) {
        backgroundAt_ = RealNow();
    } else {
        client_->Resumed(RealNow() - backgroundAt_);
    }
}

// The values only mean something relative to each other, as the steady clock starts at an
// arbitrary point. Changing realClock while a retry or a background stay is being timed would mix
// two scales.
double Network::RealNow() const {
    if (realClock) return realClock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Called for each Closed event. It either uses up the mark left by Disconnect or sets the time at
// which BeginFrame tries again.
void Network::ReconnectAfterLoss() {
    if (endedHere_ || !keepConnected || OfflineMode()) {
        endedHere_ = false;
        return;
    }
    // A first loss is tried again at once nearly; a server that stays away is asked less often.
    if (reconnectAttempts_ == 0) reconnectWait_ = kReconnectSeconds;
    // The wait doubles with each failed attempt up to the maximum: a first wait of w is followed
    // by 2w and 4w. It starts over only after a Welcome has set the attempt count back to 0.
    reconnectAt_ = RealNow() + reconnectWait_;
    reconnectWait_ = std::min(reconnectWait_ * 2, kMaxReconnectSeconds);
}

bool Network::IsConnected() const {
    return client_->IsConnected();
}
bool Network::IsConnecting() const {
    return client_->IsConnecting();
}

// ---------------------------------------------------------------- lobby and rooms

void Network::JoinLobby() {
    client_->JoinLobby();
}

bool Network::InLobby() const {
    return client_->InLobby();
}
int Network::PlayersOnServer() const {
    return client_->PlayersOnServer();
}
std::vector<RoomInfo> Network::RoomList() const {
    return client_->RoomList();
}
static_assert(Network::kRoomsPerLobbyPage == proto::kRoomsPerLobbyPage,
              "the game pages its room list as the lobby does");

void Network::ListRooms(int page) {
    client_->ListRooms(page);
}
int Network::RoomListPage() const {
    return client_->RoomListPage();
}
int Network::RoomListPageCount() const {
    // Never below 1, so a caller can show "page 1 of 1" even when the client reports no pages.
    return std::max(1, client_->RoomListPageCount());
}
int Network::LobbyRoomCount() const {
    return client_->LobbyRoomCount();
}

void Network::CreateRoom(const std::string& name, const RoomOptions& options) {
    client_->CreateRoom(name, options);
    AnswerOffline();
}

void Network::JoinRoom(const std::string& name) {
    // Offline there is no other room to find: the one asked for is made.
    if (OfflineMode()) return JoinOrCreateRoom(name, OfflineRoom());
    client_->JoinRoom(name);
}

void Network::JoinOrCreateRoom(const std::string& name, const RoomOptions& options) {
    client_->JoinOrCreateRoom(name, options);
    AnswerOffline();
}

void Network::JoinRandomRoom() {
    if (OfflineMode()) return CreateRoom("offline room", OfflineRoom());
    client_->JoinRandomRoom();
}

void Network::LeaveRoom() {
    client_->LeaveRoom();
    AnswerOffline();
}

bool Network::InRoom() const {
    return client_->InRoom();
}
std::string Network::RoomName() const {
    return client_->RoomName();
}
int Network::RoomMaxPlayers() const {
    return client_->InRoom() ? client_->RoomOptions().maxPlayers : 0;
}
const Properties& Network::RoomProperties() const {
    return client_->RoomProperties();
}

void Network::SetRoomProperties(const Properties& changed) {
    client_->SetRoomProperties(changed);
    AnswerOffline();
}

// ---------------------------------------------------------------- players

bool Network::IsMasterClient() const {
    return client_->IsMasterClient();
}

int Network::LocalActor() const {
    return client_->LocalActor();
}
int Network::MasterActor() const {
    return client_->MasterActor();
}

std::vector<Player> Network::PlayerList() const {
    return client_->Players();
}

std::optional<Player> Network::FindPlayer(int actor) const {
    return client_->FindPlayer(actor);
}

void Network::SetNickname(const std::string& nickname) {
    // Kept here as well because Connect needs it again on each reconnection and after UseServer
    // has replaced the client.
    nickname_ = nickname;
    client_->SetNickname(nickname);
}

void Network::SetBot(bool bot) {
    bot_ = bot;
    client_->SetBot(bot);
}

bool Network::CloseConnection(int actor) {
    if (!IsMasterClient()) {
        ctx_.log().Warn("CloseConnection refused: only the master client may close a connection");
        return false;
    }
    // True only means that the request was handed on; the player's leaving shows later as a
    // PlayerLeft event.
    client_->CloseConnection(actor);
    return true;
}

// ---------------------------------------------------------------- networked objects

const proto::ObjectCreated* Network::TakeCreation() {
    // The first taker gets the data and later ones get null, so one creation is not claimed twice.
    // The pointer refers to a local or an event of the creating method and must not be kept beyond
    // the creation.
    return std::exchange(creating_, nullptr);
}

bs::GameObject* Network::Instantiate(const std::string& templateName, const glm::vec3& position,
                                     const glm::quat& rotation, int group, Args data) {
    if (!InRoom()) {
        ctx_.log().Warn("networked creation of \"" + templateName + "\" outside a room is ignored");
        return nullptr;
    }
    if (!ctx_.resources().HasTemplate(templateName)) {
        ctx_.log().Error("networked creation: no template named \"" + templateName + "\"");
        return nullptr;
    }
    // The view id starts as 0 and is filled in below once the client has given one. The group must
    // lie in 0 to 255, as the cast would turn 256 into 0.
    proto::ObjectCreated made{LocalActor(),
                              proto::ObjectSpawn{0, templateName, proto::Vec3{position.x, position.y, position.z},
                                                 proto::Quat{rotation.x, rotation.y, rotation.z, rotation.w},
                                                 static_cast<uint8_t>(group), false, ToWireList(data)}};
    const proto::ObjectSpawn& spawn = made.spawn;
    made.spawn.viewId = client_->Instantiate(templateName, spawn.position, spawn.rotation, spawn.group, spawn.data);
    // Without a view id nothing is built here either, so no object exists that the others could
    // not be told about.
    if (made.spawn.viewId == 0) return nullptr;
    creating_ = &made;
    bs::GameObject* o = ctx_.Instantiate(templateName, position, rotation);
    // Cleared even if no component took it: made ends with this method, and a later local creation
    // must not pick up its data.
    creating_ = nullptr;
    if (o && !o->GetComponent<NetworkIdentity>())
        ctx_.log().Warn("template \"" + templateName +
                        "\" has no NetworkIdentity; other clients cannot refer to it");
    return o;
}

bool Network::Destroy(bs::GameObject* object) {
    if (!object) return false;
    auto* id = object->GetComponent<NetworkIdentity>();
    if (!id || id->viewId == 0) {
        ctx_.log().Warn("networked destruction of \"" + object->Name() +
                        "\", which is not networked: destroyed here only");
        ctx_.Destroy(object);
        return true;
    }
    // The check comes before anything is sent or destroyed, so a refusal leaves the object as it
    // was, here and elsewhere.
    if (!id->IsMine() && !IsMasterClient()) {
        ctx_.log().Warn("networked destruction of view " + std::to_string(id->viewId) +
                        " refused: only its owner or the master client may destroy it");
        return false;
    }
    client_->Destroy(id->viewId);
    ctx_.Destroy(object);
    return true;
}

void Network::DestroyOwnObjects() {
    const int me = LocalActor();
    // Collected before anything is destroyed, because Unregister takes entries out of the map this
    // loop walks. The choice goes by creator, and scene objects are left alone.
    std::vector<NetworkIdentity*> own;
    for (const auto& [viewId, id] : identities_)
        if (!id->IsSceneObject() && id->CreatorActorNr() == me) own.push_back(id);
    // One request for all of them: a long match leaves more blocks than a second's budget of calls.
    client_->DestroyOwnObjects();
    for (NetworkIdentity* id : own) ctx_.Destroy(&id->object());
}

NetworkIdentity* Network::FindIdentity(int viewId) const {
    auto it = identities_.find(viewId);
    return it == identities_.end() ? nullptr : it->second;
}

void Network::Register(NetworkIdentity& id) {
    // An existing entry is not replaced. The same identity may register twice without a message; a
    // different one with the same id is reported and cannot be found by that id.
    auto [it, inserted] = identities_.emplace(id.viewId, &id);
    if (!inserted && it->second != &id)
        ctx_.log().Error("two network identities share view id " + std::to_string(id.viewId) +
                         "; the second is ignored");
}

void Network::Unregister(NetworkIdentity& id) {
    auto it = identities_.find(id.viewId);
    // The entry goes only if it belongs to this identity. Otherwise a duplicate that Register
    // turned away would take the first holder's entry with it.
    if (it != identities_.end() && it->second == &id) identities_.erase(it);
}

void Network::SendRpc(NetworkIdentity& id, const std::string& method, Target target, int targetActor,
                      Args args) {
    if (id.viewId == 0) {
        ctx_.log().Warn("remote call " + method + " on an object without a view id is dropped");
        return;
    }
    // An actor number above 0 overrides target. The call is then not run here directly, even if
    // the number is the sender's own.
    if (targetActor > 0) {
        client_->SendRemoteCall(id.viewId, method, proto::Target::Player, ToWireList(args), targetActor);
        return;
    }
    const proto::Target wire = ToWireTarget(target);
    // The sender runs the call before it is sent, so calls its handler makes in turn are handed to
    // the client ahead of this one.
    if (RunsOnSender(wire)) id.Receive(method, CallInfo{LocalActor(), IsMasterClient(), true}, args);
    client_->SendRemoteCall(id.viewId, method, wire, ToWireList(args));
}

void Network::WarnAbout(int actor, const std::string& line) {
    const double now = ctx_.time().UnscaledNow();
    WarningWindow& w = warnings_[actor];
    // At most one line a second per player is written, and the next one reports the rest. After a
    // line at 5.0, warnings at 5.2 and 5.9 are counted, and one at 6.1 is written with "2 more".
    if (now - w.start < 1.0) {
        ++w.heldBack;
        return;
    }
    w.start = now;
    std::string more;
    if (w.heldBack > 0)
        more = " (" + std::to_string(w.heldBack) + " more warnings about this player held back)";
    w.heldBack = 0;
    ctx_.log().Warn(line + more);
}

// ---------------------------------------------------------------- scenes and dispatch

void Network::LoadLevel(const std::string& scene) {
    // BeginFrame hands out no events while this is set. They wait in the client, so calls meant
    // for objects of the coming scene are not dropped for want of a view.
    paused_ = true;
    ctx_.LoadScene(scene);
}

void Network::AddCallbacks(NetworkCallbacks* c) {
    if (c && std::find(callbacks_.begin(), callbacks_.end(), c) == callbacks_.end()) callbacks_.push_back(c);
}

void Network::RemoveCallbacks(NetworkCallbacks* c) {
    callbacks_.erase(std::remove(callbacks_.begin(), callbacks_.end(), c), callbacks_.end());
}

void Network::Notify(const std::function<void(NetworkCallbacks&)>& fn) {
    // Handlers may add or remove callbacks, so the loop walks a copy. The second look into
    // callbacks_ skips one removed meanwhile, which may no longer exist; one added now is first
    // called at the next notification.
    auto list = callbacks_;
    for (NetworkCallbacks* c : list)
        if (std::find(callbacks_.begin(), callbacks_.end(), c) != callbacks_.end()) fn(*c);
}

void Network::BeginFrame() {
    if (OfflineMode()) {
        AnswerOffline();
    } else {
        FollowBackground();
        if (reconnectAt_ && RealNow() >= *reconnectAt_ && !IsConnected() && !IsConnecting()) {
            ++reconnectAttempts_;
            ctx_.log().Info("connecting to the room server again (attempt " +
                            std::to_string(reconnectAttempts_) + ")");
            // This also clears reconnectAt_, so another attempt needs another Closed event to
            // schedule it.
            ConnectUsingSettings();
        }
        client_->Service();
    }
    // While this is set, AnswerOffline returns at once, so requests made by handlers wait for the
    // next frame. The loop ends when the client has no more events or a handler calls LoadLevel.
    dispatching_ = true;
    while (!paused_) {
        std::optional<RoomEvent> e = client_->NextEvent();
        if (!e) break;
        // The event's type selects the On overload, so a type added to RoomEvent needs an overload
        // to compile.
        std::visit([this](auto& ev) { On(ev); }, *e);
    }
    dispatching_ = false;
}

void Network::On(proto::ObjectCreated& e) {
    const proto::ObjectSpawn& spawn = e.spawn;
    if (FindIdentity(spawn.viewId)) return;  // already here (our own creation, or a repeat)
    // A server that let it through (or one that is not ours) builds nothing here that a member
    // may not create: a shop, a second match or a player rig would take over this client.
    const bool byMaster = e.creator == client_->MasterActor();
    if (auto why = creationRefusal ? creationRefusal(spawn.templateName, byMaster) : std::nullopt) {
        WarnAbout(e.creator, "networked creation from actor " + std::to_string(e.creator) + " refused: " + *why);
        return;
    }
    const auto& p = spawn.position;
    const auto& r = spawn.rotation;
    creating_ = &e;
    // The wire holds a rotation as x, y, z, w, but the glm constructor takes w first, hence r[3]
    // in front.
    bs::GameObject* o =
        ctx_.Instantiate(spawn.templateName, glm::vec3(p[0], p[1], p[2]), glm::quat(r[3], r[0], r[1], r[2]));
    creating_ = nullptr;
    if (!o) ctx_.log().Error("networked creation of \"" + spawn.templateName + "\" failed here");
}

void Network::On(proto::RemoteCallEvent& e) {
    NetworkIdentity* id = FindIdentity(e.viewId);
    if (!id) {
        ctx_.log().Debug("remote call " + e.method + " for missing view " + std::to_string(e.viewId) + " dropped");
        return;
    }
    Args args;
    // One value of a refused type drops the whole call, so a handler never sees a shortened
    // argument list.
    if (!FromWireList(e.args, args)) return;
    // Who sent it as the room stands now, when the call is handed out.
    id->Receive(e.method, CallInfo{e.sender, e.sender == client_->MasterActor(), e.sender == client_->LocalActor()},
                args);
}

void Network::On(proto::ObjectDestroyed& e) {
    // An unknown id is passed over, which also covers an object already destroyed here.
    if (NetworkIdentity* id = FindIdentity(e.viewId)) ctx_.Destroy(&id->object());
}

void Network::On(proto::StateStreamEvent& e) {
    NetworkIdentity* id = FindIdentity(e.viewId);
    // The local player's own objects take no state from the network, as this client is the one
    // that writes it. That is also why local is false below.
    if (!id || !id->onStreamRead || id->IsMine()) return;
    Args values;
    if (!FromWireList(e.values, values)) return;
    StreamReader r(values);
    id->onStreamRead(r, CallInfo{e.sender, e.sender == client_->MasterActor(), false});
}

void Network::On(proto::Welcome&) {
    // The next loss begins again with the shortest wait.
    reconnectAttempts_ = 0;
    Notify([](NetworkCallbacks& c) { c.OnConnectedToMaster(); });
}

void Network::On(proto::LobbyJoined&) {
    Notify([](NetworkCallbacks& c) { c.OnJoinedLobby(); });
}

void Network::On(event::RoomListUpdated&) {
    const std::vector<RoomInfo> rooms = RoomList();
    Notify([&](NetworkCallbacks& c) { c.OnRoomListUpdate(rooms); });
}

void Network::On(event::RoomCreated&) {
    Notify([](NetworkCallbacks& c) { c.OnCreatedRoom(); });
}

void Network::On(event::RoomJoined&) {
    Notify([](NetworkCallbacks& c) { c.OnJoinedRoom(); });
}

void Network::On(proto::RoomLeft& e) {
    reconnecting_ = false;
    // OnPlaceTaken comes before OnLeftRoom, so a handler knows the reason by the time it reacts to
    // leaving.
    if (e.reason == proto::LeaveReason::PlaceTaken) Notify([&](NetworkCallbacks& c) { c.OnPlaceTaken(e.text); });
    Notify([](NetworkCallbacks& c) { c.OnLeftRoom(); });
}

void Network::On(proto::RequestFailed& e) {
    const std::string why = e.text.empty() ? proto::FailReasonText(e.reason) : e.text;
    if (e.request == proto::MsgType::CreateRoom) return Notify([&](NetworkCallbacks& c) { c.OnCreateRoomFailed(why); });
    if (e.request == proto::MsgType::JoinRandomRoom)
        return Notify([&](NetworkCallbacks& c) { c.OnJoinRandomFailed(why); });
    // Whatever is neither a plain creation nor a random join ends here, a failed JoinOrCreateRoom
    // included.
    Notify([&](NetworkCallbacks& c) { c.OnJoinRoomFailed(why); });
}

void Network::On(event::PlayerEntered& e) {
    Notify([&](NetworkCallbacks& c) { c.OnPlayerEnteredRoom(e.player); });
}

void Network::On(event::PlayerLeft& e) {
    // Drops the player's warning window along with any count held back, so the map does not grow
    // with everyone who ever joined.
    warnings_.erase(e.player.actor);
    Notify([&](NetworkCallbacks& c) { c.OnPlayerLeftRoom(e.player); });
}

void Network::On(event::MasterClientSwitched& e) {
    Notify([&](NetworkCallbacks& c) { c.OnMasterClientSwitched(e.newMaster); });
}

void Network::On(event::NicknameChanged&) {}  // the player list already shows it

void Network::On(proto::RoomPropertiesChanged& e) {
    Notify([&](NetworkCallbacks& c) { c.OnRoomPropertiesUpdate(e.properties); });
}

void Network::On(event::PlayerAway& e) {
    Notify([&](NetworkCallbacks& c) { c.OnPlayerAway(e.player); });
}

void Network::On(event::PlayerBack& e) {
    Notify([&](NetworkCallbacks& c) { c.OnPlayerBack(e.player); });
}

void Network::On(event::ConnectionInterrupted&) {
    // Stays set until the place is regained, the room is left or the connection is closed; each of
    // those handlers clears it.
    reconnecting_ = true;
    Notify([](NetworkCallbacks& c) { c.OnReconnecting(); });
}

void Network::On(event::Rejoined&) {
    reconnecting_ = false;
    Notify([](NetworkCallbacks& c) { c.OnReconnected(); });
}

void Network::On(proto::Closed& e) {
    reconnecting_ = false;
    // The retry is planned before the handlers run, so a handler that calls ConnectUsingSettings
    // or Disconnect can still cancel it.
    ReconnectAfterLoss();
    Notify([&](NetworkCallbacks& c) { c.OnDisconnected(e.reason); });
}

void Network::On(proto::ErrorReply& e) {
    ctx_.log().Warn("room service: " + e.text);
}

void Network::On(proto::Notice& e) {
    Notify([&](NetworkCallbacks& c) { c.OnServerNotice(e.text); });
}

void Network::LateFrame() {
    if (client_->InRoom()) SendStreams();
}

void Network::EndFrame() {
    client_->Flush();
}

void Network::SendStreams() {
    const double now = ctx_.time().UnscaledNow();
    for (auto& [viewId, id] : identities_) {
        // Only objects this client owns are written. The test of sendRate also keeps the division
        // below from dividing by zero.
        if (!id->onStreamWrite || !id->IsMine() || id->sendRate <= 0) continue;
        // The small margin keeps a rounding error from putting off a send that is due now by a
        // whole frame.
        if (now + 1e-9 < id->nextSend_) continue;
        // Counting from the planned time keeps the rate even when frames are late: at 10 a second,
        // planned for 2.00 and sent at 2.03, the next is due at 2.10. After a long gap, with now
        // at 5.0, the plan jumps to 5.0 rather than making up for every missed send.
        id->nextSend_ = std::max(id->nextSend_ + 1.0 / id->sendRate, now);
        StreamWriter w;
        id->onStreamWrite(w);
        // A handler that writes nothing sends nothing, but its turn is used up all the same.
        if (!w.Values().empty()) client_->SendState(viewId, ToWireList(w.Take()));
    }
}

}  // namespace bs::net
