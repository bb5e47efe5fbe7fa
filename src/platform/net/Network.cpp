#include "platform/net/Network.h"

#include <algorithm>
#include <chrono>

#include "platform/engine/Application.h"
#include "platform/engine/Context.h"
#include "platform/engine/Resources.h"
#include "platform/net/NetworkIdentity.h"

namespace bs::net {

namespace {
constexpr int kOfflineActor = 1;

SessionEvent Ev(SessionEvent::Kind k) {
    SessionEvent e;
    e.kind = k;
    return e;
}

SessionEvent RpcEvent(const std::string& method, int viewId, const CallInfo& info, Args args) {
    SessionEvent e = Ev(SessionEvent::Kind::Rpc);
    e.text = method;
    e.viewId = viewId;
    e.info = info;
    e.args = std::move(args);
    return e;
}
}  // namespace

const char* ArgTypeName(const Arg& a) {
    static constexpr const char* kNames[] = {"int",    "float", "bool",    "string",
                                             "byte[]", "int[]", "float[]", "string[]"};
    return kNames[a.index()];
}

Network::Network(bs::Context& ctx) : ctx_(ctx) {}
Network::~Network() = default;

Network* Network::Of(bs::Context& ctx) {
    return ctx.GetSystem<Network>();
}

// ---------------------------------------------------------------- connection

void Network::SetSession(std::unique_ptr<Session> session) {
    session_ = std::move(session);
    offline_ = session_ == nullptr;
    if (session_) session_->SetBot(bot_);
}

void Network::SetOfflineMode(bool offline) {
    offline_ = offline || !session_;
    if (offline_) OfflineQueue(Ev(SessionEvent::Kind::ConnectedToMaster));
}

void Network::ConnectUsingSettings() {
    if (offline_) {
        OfflineQueue(Ev(SessionEvent::Kind::ConnectedToMaster));
        return;
    }
    reconnectAt_.reset();
    session_->Connect(gameVersion, nickname_);
}

void Network::Disconnect() {
    if (offline_) {
        if (offlineInRoom_) LeaveRoom();
        return;
    }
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
    if (endedHere_ || !keepConnected || offline_) {
        endedHere_ = false;
        return;
    }
    // A first loss is tried again at once nearly; a server that stays away is asked less often.
    if (reconnectAttempts_ == 0) reconnectWait_ = kReconnectSeconds;
    reconnectAt_ = RealNow() + reconnectWait_;
    reconnectWait_ = std::min(reconnectWait_ * 2, kMaxReconnectSeconds);
}

bool Network::IsConnected() const {
    return offline_ || session_->IsConnected();
}
bool Network::IsConnecting() const {
    return !offline_ && session_->IsConnecting();
}

// ---------------------------------------------------------------- lobby and rooms

void Network::JoinLobby() {
    if (!offline_) session_->JoinLobby();
}

bool Network::InLobby() const {
    return !offline_ && session_->InLobby();
}
int Network::CountOfPlayers() const {
    return offline_ ? (offlineInRoom_ ? 1 : 0) : session_->CountOfPlayers();
}
std::vector<RoomInfo> Network::RoomList() const {
    return offline_ ? std::vector<RoomInfo>{} : session_->RoomList();
}

void Network::CreateRoom(const std::string& name, const RoomOptions& options) {
    if (!offline_) return session_->CreateRoom(name, options);
    offlineInRoom_ = true;
    offlineRoomName_ = name;
    offlineProperties_ = options.customRoomProperties;
    offlineMaxPlayers_ = options.maxPlayers;
    OfflineQueue(Ev(SessionEvent::Kind::CreatedRoom));
    OfflineQueue(Ev(SessionEvent::Kind::JoinedRoom));
}

void Network::JoinRoom(const std::string& name) {
    if (!offline_) return session_->JoinRoom(name);
    CreateRoom(name, RoomOptions{});
}

void Network::JoinOrCreateRoom(const std::string& name, const RoomOptions& options) {
    if (!offline_) return session_->JoinOrCreateRoom(name, options);
    CreateRoom(name, options);
}

void Network::JoinRandomRoom() {
    if (!offline_) return session_->JoinRandomRoom();
    CreateRoom("offline room", RoomOptions{});
}

void Network::LeaveRoom() {
    if (!offline_) return session_->LeaveRoom();
    if (!offlineInRoom_) return;
    offlineInRoom_ = false;
    OfflineQueue(Ev(SessionEvent::Kind::LeftRoom));
}

bool Network::InRoom() const {
    return offline_ ? offlineInRoom_ : session_->InRoom();
}
std::string Network::RoomName() const {
    return offline_ ? offlineRoomName_ : session_->RoomName();
}
int Network::RoomMaxPlayers() const {
    if (offline_) return offlineInRoom_ ? offlineMaxPlayers_ : 0;
    return session_->RoomMaxPlayers();
}
Properties Network::RoomProperties() const {
    return offline_ ? offlineProperties_ : session_->RoomProperties();
}

void Network::SetRoomProperties(const Properties& changed) {
    if (!offline_) return session_->SetRoomProperties(changed);
    for (const auto& [k, v] : changed) offlineProperties_[k] = v;
    SessionEvent e = Ev(SessionEvent::Kind::RoomProperties);
    e.properties = changed;
    OfflineQueue(std::move(e));
}

// ---------------------------------------------------------------- players

bool Network::IsMasterClient() const {
    if (offline_) return offlineInRoom_;
    return session_->InRoom() && session_->MasterActor() == session_->LocalActor();
}

int Network::LocalActorNumber() const {
    return offline_ ? kOfflineActor : session_->LocalActor();
}
int Network::MasterActorNumber() const {
    return offline_ ? kOfflineActor : session_->MasterActor();
}

std::vector<PlayerInfo> Network::PlayerList() const {
    if (!offline_) return session_->Players();
    if (!offlineInRoom_) return {};
    return {PlayerInfo{kOfflineActor, nickname_, true, true, bot_}};
}

std::optional<PlayerInfo> Network::FindPlayer(int actor) const {
    for (const PlayerInfo& p : PlayerList())
        if (p.actorNumber == actor) return p;
    return std::nullopt;
}

void Network::SetNickName(const std::string& nickname) {
    nickname_ = nickname;
    if (!offline_) session_->SetNickName(nickname);
}

void Network::SetBot(bool bot) {
    bot_ = bot;
    if (session_) session_->SetBot(bot);
}

bool Network::CloseConnection(int actor) {
    if (!IsMasterClient()) {
        ctx_.log().Warn("CloseConnection refused: only the master client may close a connection");
        return false;
    }
    if (!offline_) session_->CloseConnection(actor);
    return true;
}

// ---------------------------------------------------------------- networked objects

int Network::NextViewId() {
    const int base = LocalActorNumber() * kViewIdsPerActor;
    for (int tries = 0; tries < kViewIdsPerActor; ++tries) {
        int id = base + nextViewSeq_;
        nextViewSeq_ = nextViewSeq_ % (kViewIdsPerActor - 1) + 1;
        if (!identities_.count(id)) return id;
    }
    return 0;
}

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
    int viewId =
        offline_ ? NextViewId() : session_->SendInstantiate(templateName, position, rotation, group, data);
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
    if (!offline_) session_->SendDestroy(id->viewId);
    ctx_.Destroy(object);
    return true;
}

void Network::DestroyOwnObjects() {
    const int me = LocalActorNumber();
    std::vector<NetworkIdentity*> own;
    for (const auto& [viewId, id] : identities_)
        if (!id->IsSceneObject() && id->CreatorActorNr() == me) own.push_back(id);
    // One request for all of them: a long match leaves more blocks than a second's budget of calls.
    if (!offline_) session_->SendDestroyOwnObjects();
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
    const CallInfo self{LocalActorNumber(), IsMasterClient(), true};
    if (targetActor > 0) {
        if (!offline_) return session_->SendRpc(id.viewId, method, target, targetActor, args);
        if (targetActor == kOfflineActor) {
            OfflineQueue(RpcEvent(method, id.viewId, self, std::move(args)));
        }
        return;
    }
    const bool runsHereNow = target == Target::All || target == Target::AllBuffered;
    if (runsHereNow) id.Receive(method, self, args);
    if (!offline_) return session_->SendRpc(id.viewId, method, target, 0, args);
    if (target == Target::AllViaServer || target == Target::MasterClient) {
        OfflineQueue(RpcEvent(method, id.viewId, self, std::move(args)));
    }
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
    if (offline_) {
        size_t n = offlineInbox_.size();  // what arrives while dispatching waits for the next frame
        while (n-- > 0 && !paused_ && !offlineInbox_.empty()) {
            SessionEvent e = std::move(offlineInbox_.front());
            offlineInbox_.pop_front();
            Dispatch(e);
        }
        return;
    }
    FollowBackground();
    if (reconnectAt_ && RealNow() >= *reconnectAt_ && !IsConnected() && !IsConnecting()) {
        ++reconnectAttempts_;
        ctx_.log().Info("connecting to the room server again (attempt " + std::to_string(reconnectAttempts_) +
                        ")");
        ConnectUsingSettings();
    }
    session_->Service();
    SessionEvent e;
    while (!paused_ && session_->Poll(e)) Dispatch(e);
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
    if (offline_ || !session_->InRoom()) return;
    SendStreams();
}

void Network::EndFrame() {
    if (!offline_) session_->Flush();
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
