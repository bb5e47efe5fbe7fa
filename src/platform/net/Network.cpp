#include "platform/net/Network.h"

#include <algorithm>
#include <chrono>

#include "platform/engine/Application.h"
#include "platform/engine/Context.h"
#include "platform/engine/Resources.h"
#include "platform/net/GameServerConfig.h"
#include "platform/net/LoopbackTransport.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/net/ServerSession.h"

namespace bs::net {

const char* ArgTypeName(const Arg& a) {
    static constexpr const char* kNames[] = {"int",    "float", "bool",    "string",
                                             "byte[]", "int[]", "float[]", "string[]"};
    return kNames[a.index()];
}

Network::Network(bs::Context& ctx) : ctx_(ctx) {
    PlayOffline();
}

Network::~Network() {
    session_.reset();  // its last words go to the server before the server goes
}

Network* Network::Of(bs::Context& ctx) {
    return ctx.GetSystem<Network>();
}

// ---------------------------------------------------------------- connection

void Network::PlayOffline() {
    // The same rules as the game's room servers: what a real room would refuse, this one refuses.
    ownServer_ = std::make_unique<LoopbackServer>(GameServerConfig(ctx_.resources().AssetsDir()));
    auto client = std::make_unique<RoomClient>(ownServer_->NewTransport());
    ownClient_ = client.get();
    session_ = std::make_unique<ServerSession>(std::move(client));
    session_->SetBot(bot_);
    session_->Connect(gameVersion, nickname_);
    AnswerOffline();
}

void Network::AnswerOffline() {
    // A request made while notifications are handed out is answered with the next frame's, as
    // online: a handler that asks again on each answer cannot keep one frame from ending.
    if (!ownServer_ || dispatching_) return;
    const double now = std::max(ctx_.time().Now(), ctx_.time().UnscaledNow());
    if (now > ownServer_->Now()) ownServer_->Advance(now - ownServer_->Now());
    // Connecting takes two round trips (the connection, then the greeting); a request one.
    for (int round = 0; round < 4; ++round) {
        session_->Service();
        if (ownServer_->Step() == 0 && round > 0) break;
    }
    session_->Service();
    ownClient_->ApplyArrived();
}

void Network::SetSession(std::unique_ptr<Session> session) {
    session_ = std::move(session);
    ownClient_ = nullptr;
    ownServer_.reset();
    if (!session_) return PlayOffline();
    session_->SetBot(bot_);
}

void Network::ConnectUsingSettings() {
    if (OfflineMode()) return;  // connected to its own server from the start
    reconnectAt_.reset();
    session_->Connect(gameVersion, nickname_);
}

void Network::Disconnect() {
    // Nothing can part a client from its own server: it only leaves the room.
    if (OfflineMode()) return LeaveRoom();
    reconnectAt_.reset();
    endedHere_ = session_->IsConnected() || session_->IsConnecting();
    session_->Disconnect();
}

void Network::FollowBackground() {
    const bool background = bs::Application::Of(ctx_).inBackground;
    if (background == inBackground_) return;
    inBackground_ = background;
    if (background) {
        backgroundAt_ = RealNow();
    } else {
        session_->Resumed(RealNow() - backgroundAt_);
    }
}

double Network::RealNow() const {
    if (realClock) return realClock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Network::ReconnectAfterLoss() {
    if (endedHere_ || !keepConnected || OfflineMode()) {
        endedHere_ = false;
        return;
    }
    // A first loss is tried again at once nearly; a server that stays away is asked less often.
    if (reconnectAttempts_ == 0) reconnectWait_ = kReconnectSeconds;
    reconnectAt_ = RealNow() + reconnectWait_;
    reconnectWait_ = std::min(reconnectWait_ * 2, kMaxReconnectSeconds);
}

bool Network::IsConnected() const {
    return session_->IsConnected();
}
bool Network::IsConnecting() const {
    return session_->IsConnecting();
}

// ---------------------------------------------------------------- lobby and rooms

void Network::JoinLobby() {
    session_->JoinLobby();
}

bool Network::InLobby() const {
    return session_->InLobby();
}
int Network::CountOfPlayers() const {
    return session_->CountOfPlayers();
}
std::vector<RoomInfo> Network::RoomList() const {
    return session_->RoomList();
}

void Network::CreateRoom(const std::string& name, const RoomOptions& options) {
    session_->CreateRoom(name, options);
    AnswerOffline();
}

void Network::JoinRoom(const std::string& name) {
    // Offline there is no other room to find: the one asked for is made.
    if (OfflineMode()) return JoinOrCreateRoom(name, RoomOptions{});
    session_->JoinRoom(name);
}

void Network::JoinOrCreateRoom(const std::string& name, const RoomOptions& options) {
    session_->JoinOrCreateRoom(name, options);
    AnswerOffline();
}

void Network::JoinRandomRoom() {
    if (OfflineMode()) return CreateRoom("offline room", RoomOptions{});
    session_->JoinRandomRoom();
}

void Network::LeaveRoom() {
    session_->LeaveRoom();
    AnswerOffline();
}

bool Network::InRoom() const {
    return session_->InRoom();
}
std::string Network::RoomName() const {
    return session_->RoomName();
}
int Network::RoomMaxPlayers() const {
    return session_->RoomMaxPlayers();
}
Properties Network::RoomProperties() const {
    return session_->RoomProperties();
}

void Network::SetRoomProperties(const Properties& changed) {
    session_->SetRoomProperties(changed);
    AnswerOffline();
}

// ---------------------------------------------------------------- players

bool Network::IsMasterClient() const {
    return session_->InRoom() && session_->MasterActor() == session_->LocalActor();
}

int Network::LocalActorNumber() const {
    return session_->LocalActor();
}
int Network::MasterActorNumber() const {
    return session_->MasterActor();
}

std::vector<PlayerInfo> Network::PlayerList() const {
    return session_->Players();
}

std::optional<PlayerInfo> Network::FindPlayer(int actor) const {
    for (const PlayerInfo& p : PlayerList())
        if (p.actorNumber == actor) return p;
    return std::nullopt;
}

void Network::SetNickName(const std::string& nickname) {
    nickname_ = nickname;
    session_->SetNickName(nickname);
}

void Network::SetBot(bool bot) {
    bot_ = bot;
    session_->SetBot(bot);
}

bool Network::CloseConnection(int actor) {
    if (!IsMasterClient()) {
        ctx_.log().Warn("CloseConnection refused: only the master client may close a connection");
        return false;
    }
    session_->CloseConnection(actor);
    return true;
}

// ---------------------------------------------------------------- networked objects

std::optional<Network::Pending> Network::TakePending() {
    auto p = std::move(pending_);
    pending_.reset();
    return p;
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
    const int viewId = session_->SendInstantiate(templateName, position, rotation, group, data);
    if (viewId == 0) return nullptr;
    pending_ = Pending{viewId, LocalActorNumber(), data};
    bs::GameObject* o = ctx_.Instantiate(templateName, position, rotation);
    pending_.reset();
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
    if (!id->IsMine() && !IsMasterClient()) {
        ctx_.log().Warn("networked destruction of view " + std::to_string(id->viewId) +
                        " refused: only its owner or the master client may destroy it");
        return false;
    }
    session_->SendDestroy(id->viewId);
    ctx_.Destroy(object);
    return true;
}

void Network::DestroyOwnObjects() {
    const int me = LocalActorNumber();
    std::vector<NetworkIdentity*> own;
    for (const auto& [viewId, id] : identities_)
        if (!id->IsSceneObject() && id->CreatorActorNr() == me) own.push_back(id);
    // One request for all of them: a long match leaves more blocks than a second's budget of calls.
    session_->SendDestroyOwnObjects();
    for (NetworkIdentity* id : own) ctx_.Destroy(&id->object());
}

NetworkIdentity* Network::FindIdentity(int viewId) const {
    auto it = identities_.find(viewId);
    return it == identities_.end() ? nullptr : it->second;
}

void Network::Register(NetworkIdentity& id) {
    auto [it, inserted] = identities_.emplace(id.viewId, &id);
    if (!inserted && it->second != &id)
        ctx_.log().Error("two network identities share view id " + std::to_string(id.viewId) +
                         "; the second is ignored");
}

void Network::Unregister(NetworkIdentity& id) {
    auto it = identities_.find(id.viewId);
    if (it != identities_.end() && it->second == &id) identities_.erase(it);
}

void Network::SendRpc(NetworkIdentity& id, const std::string& method, Target target, int targetActor,
                      Args args) {
    if (id.viewId == 0) {
        ctx_.log().Warn("remote call " + method + " on an object without a view id is dropped");
        return;
    }
    if (targetActor > 0) return session_->SendRpc(id.viewId, method, target, targetActor, args);
    const bool runsHereNow = target == Target::All || target == Target::AllBuffered;
    if (runsHereNow) id.Receive(method, CallInfo{LocalActorNumber(), IsMasterClient(), true}, args);
    session_->SendRpc(id.viewId, method, target, 0, args);
}

void Network::WarnAbout(int actor, const std::string& line) {
    const double now = ctx_.time().UnscaledNow();
    WarningWindow& w = warnings_[actor];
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
            ConnectUsingSettings();
        }
        session_->Service();
    }
    SessionEvent e;
    dispatching_ = true;
    while (!paused_ && session_->Poll(e)) Dispatch(e);
    dispatching_ = false;
}

void Network::SpawnFromEvent(const SessionEvent& e) {
    if (FindIdentity(e.viewId)) return;  // already here (our own creation, or a repeat)
    // A server that let it through (or one that is not ours) builds nothing here that a member
    // may not create: a shop, a second match or a player rig would take over this client.
    if (auto why = creationRefusal ? creationRefusal(e.text, e.info.senderIsMaster) : std::nullopt) {
        WarnAbout(e.info.senderActor, "networked creation from actor " + std::to_string(e.info.senderActor) +
                                          " refused: " + *why);
        return;
    }
    pending_ = Pending{e.viewId, e.info.senderActor, e.args};
    bs::GameObject* o = ctx_.Instantiate(e.text, e.position, e.rotation);
    pending_.reset();
    if (!o) ctx_.log().Error("networked creation of \"" + e.text + "\" failed here");
}

void Network::Dispatch(const SessionEvent& e) {
    using K = SessionEvent::Kind;
    switch (e.kind) {
        case K::Rpc: {
            NetworkIdentity* id = FindIdentity(e.viewId);
            if (!id) {
                ctx_.log().Debug("remote call " + e.text + " for missing view " + std::to_string(e.viewId) +
                                 " dropped");
                return;
            }
            id->Receive(e.text, e.info, e.args);
            return;
        }
        case K::Instantiate:
            return SpawnFromEvent(e);
        case K::Destroy:
            if (NetworkIdentity* id = FindIdentity(e.viewId)) ctx_.Destroy(&id->object());
            return;
        case K::Stream:
            if (NetworkIdentity* id = FindIdentity(e.viewId); id && id->onStreamRead && !id->IsMine()) {
                StreamReader r(e.args);
                id->onStreamRead(r, e.info);
            }
            return;
        case K::ConnectedToMaster:
            reconnectAttempts_ = 0;
            return Notify([](NetworkCallbacks& c) { c.OnConnectedToMaster(); });
        case K::JoinedLobby:
            return Notify([](NetworkCallbacks& c) { c.OnJoinedLobby(); });
        case K::RoomList:
            return Notify([&](NetworkCallbacks& c) { c.OnRoomListUpdate(e.rooms); });
        case K::CreatedRoom:
            return Notify([](NetworkCallbacks& c) { c.OnCreatedRoom(); });
        case K::JoinedRoom:
            return Notify([](NetworkCallbacks& c) { c.OnJoinedRoom(); });
        case K::LeftRoom:
            reconnecting_ = false;
            if (!e.text.empty()) Notify([&](NetworkCallbacks& c) { c.OnPlaceTaken(e.text); });
            return Notify([](NetworkCallbacks& c) { c.OnLeftRoom(); });
        case K::CreateRoomFailed:
            return Notify([&](NetworkCallbacks& c) { c.OnCreateRoomFailed(e.text); });
        case K::JoinRoomFailed:
            return Notify([&](NetworkCallbacks& c) { c.OnJoinRoomFailed(e.text); });
        case K::JoinRandomFailed:
            return Notify([&](NetworkCallbacks& c) { c.OnJoinRandomFailed(e.text); });
        case K::PlayerEntered:
            return Notify([&](NetworkCallbacks& c) { c.OnPlayerEnteredRoom(e.player); });
        case K::PlayerLeft:
            warnings_.erase(e.player.actorNumber);
            return Notify([&](NetworkCallbacks& c) { c.OnPlayerLeftRoom(e.player); });
        case K::MasterSwitched:
            return Notify([&](NetworkCallbacks& c) { c.OnMasterClientSwitched(e.player); });
        case K::RoomProperties:
            return Notify([&](NetworkCallbacks& c) { c.OnRoomPropertiesUpdate(e.properties); });
        case K::PlayerAway:
            return Notify([&](NetworkCallbacks& c) { c.OnPlayerAway(e.player); });
        case K::PlayerBack:
            return Notify([&](NetworkCallbacks& c) { c.OnPlayerBack(e.player); });
        case K::Reconnecting:
            reconnecting_ = true;
            return Notify([](NetworkCallbacks& c) { c.OnReconnecting(); });
        case K::Reconnected:
            reconnecting_ = false;
            return Notify([](NetworkCallbacks& c) { c.OnReconnected(); });
        case K::Disconnected:
            reconnecting_ = false;
            ReconnectAfterLoss();
            return Notify([&](NetworkCallbacks& c) { c.OnDisconnected(e.text); });
        case K::Error:
            ctx_.log().Warn("room service: " + e.text);
            return;
        case K::Notice:
            return Notify([&](NetworkCallbacks& c) { c.OnServerNotice(e.text); });
    }
}

void Network::LateFrame() {
    if (session_->InRoom()) SendStreams();
}

void Network::EndFrame() {
    session_->Flush();
}

void Network::SendStreams() {
    const double now = ctx_.time().UnscaledNow();
    for (auto& [viewId, id] : identities_) {
        if (!id->onStreamWrite || !id->IsMine() || id->sendRate <= 0) continue;
        if (now + 1e-9 < id->nextSend_) continue;
        id->nextSend_ = std::max(id->nextSend_ + 1.0 / id->sendRate, now);
        StreamWriter w;
        id->onStreamWrite(w);
        if (!w.Values().empty()) session_->SendStream(viewId, w.Take());
    }
}

}  // namespace bs::net
