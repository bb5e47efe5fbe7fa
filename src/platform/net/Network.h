#pragma once
// The room service of one client context: connection, lobby and rooms,
// players, remote calls, networked creation and destruction, state streams.
// Messages received are dispatched at the start of a frame, one at a time in
// arrival order; dispatch pauses while a scene loads.
//
// It speaks to the room server through its RoomClient. Without a server to reach
// it plays offline: against a room server of its own, in this process, over the
// loopback transport. Offline play takes the same path as
// online play; the server answers at once, so a request's effect on the room is
// seen at once (its notifications still come at the next dispatch), and this
// client, alone in its room, is its master client.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/System.h"
#include "platform/net/NetTypes.h"
#include "platform/net/NetworkCallbacks.h"
#include "platform/net/RoomClientEvents.h"

namespace bs {
class Context;
class GameObject;
}  // namespace bs

namespace bs::net {

class LoopbackServer;
class NetworkIdentity;
class RoomClient;
class Transport;

class Network : public bs::System {
public:
    explicit Network(bs::Context& ctx);
    ~Network() override;
    // The context's network, or nullptr when it has none.
    static Network* Of(bs::Context& ctx);

    // ---- connection ----
    std::string gameVersion = "1.0";
    // Plays on the room server this transport reaches; without one (nullptr), offline.
    void UseServer(std::unique_ptr<Transport> transport);
    // The room client this network speaks through.
    RoomClient& Client() const { return *client_; }
    bool OfflineMode() const { return ownServer_ != nullptr; }
    void ConnectUsingSettings();
    // Ends the connection; it stays ended, also with keepConnected.
    void Disconnect();
    // A connection lost without Disconnect() (the server died or restarted, the network went) is
    // tried again a moment later, and again after each failed attempt, waiting twice as long each
    // time up to kMaxReconnectSeconds, until it is back; the game sees OnDisconnected, then
    // OnConnectedToMaster once the server answers.
    bool keepConnected = false;
    static constexpr double kReconnectSeconds = 0.5;
    static constexpr double kMaxReconnectSeconds = 4.0;
    // Real seconds (any origin). What waits for a network or a person runs on this clock, whatever
    // the game's time scale; a steady clock unless a test sets its own.
    std::function<double()> realClock;
    double RealNow() const;
    bool IsConnected() const;
    bool IsConnecting() const;
    // Connection lost inside the room: the seat is being taken back (see OnReconnecting).
    bool IsReconnecting() const { return reconnecting_; }

    // ---- lobby and rooms ----
    void JoinLobby();
    bool InLobby() const;
    int PlayersOnServer() const;
    // The rooms of the lobby page this client looks at, in name order: pages of
    // kRoomsPerLobbyPage rooms, page 0 after JoinLobby, another once ListRooms(page) is answered
    // (OnRoomListUpdate).
    std::vector<RoomInfo> RoomList() const;
    static constexpr int kRoomsPerLobbyPage = 64;
    void ListRooms(int page);
    int RoomListPage() const;
    int RoomListPageCount() const;
    // Visible rooms of the whole lobby, on every page.
    int LobbyRoomCount() const;
    void CreateRoom(const std::string& name, const RoomOptions& options);
    void JoinRoom(const std::string& name);
    void JoinOrCreateRoom(const std::string& name, const RoomOptions& options);
    void JoinRandomRoom();
    void LeaveRoom();
    bool InRoom() const;
    std::string RoomName() const;
    // The current room's player limit; 0 outside a room.
    int RoomMaxPlayers() const;
    const Properties& RoomProperties() const;
    void SetRoomProperties(const Properties& changed);

    // ---- players ----
    bool IsMasterClient() const;
    int LocalActor() const;
    int MasterActor() const;
    std::vector<Player> PlayerList() const;  // by actor number
    std::optional<Player> FindPlayer(int actor) const;
    const std::optional<std::string>& Nickname() const { return nickname_; }
    void SetNickname(const std::string& nickname);
    // A bot says so when it creates or joins a room: a full room refuses it, and a person who
    // joins its full room takes its place (OnPlaceTaken). Set before joining.
    void SetBot(bool bot);
    bool IsBot() const { return bot_; }
    // Only the master client may close another player's connection; false otherwise.
    bool CloseConnection(int actor);

    // ---- networked objects ----
    // Creates a template on every client of the room; this client owns it.
    bs::GameObject* Instantiate(const std::string& templateName, const glm::vec3& position,
                                const glm::quat& rotation, int group = 0, Args data = {});
    // Destroys a networked object everywhere. Only its owner or the master client may; false otherwise.
    bool Destroy(bs::GameObject* object);
    NetworkIdentity* FindIdentity(int viewId) const;
    // Destroys everywhere, in the room too, every networked object this client created: before a
    // scene is loaded again for the whole room, so that no later joiner is given the old scene's.
    void DestroyOwnObjects();
    // Why a creation the room sends may not be built here, in words for the log; nothing when it
    // may. `byMaster`: the creator is the master client. Unset, everything is built.
    std::function<std::optional<std::string>(const std::string& templateName, bool byMaster)> creationRefusal;

    // ---- scenes and dispatch ----
    // Loads a scene with dispatch paused until the new scene's creation callbacks have run.
    void LoadLevel(const std::string& scene);
    bool DispatchPaused() const { return paused_; }

    void AddCallbacks(NetworkCallbacks* c);
    void RemoveCallbacks(NetworkCallbacks* c);

    // ---- used by NetworkIdentity ----
    // The identity of an object being built for a networked creation (this client's own or
    // another's) takes its view id, creator and data from the creation here, once.
    const proto::ObjectCreated* TakeCreation();
    void Register(NetworkIdentity& id);
    void Unregister(NetworkIdentity& id);
    void SendRpc(NetworkIdentity& id, const std::string& method, Target target, int targetActor, Args args);
    // A warning about what one player sent. At most one line a second per player reaches the log
    // (the next one counts those held back), so a flood of bad calls cannot flood it.
    void WarnAbout(int actor, const std::string& line);

    // ---- System ----
    void BeginFrame() override;
    void LateFrame() override;
    void EndFrame() override;
    void SceneLoadBegin() override { paused_ = true; }
    void SceneLoadEnd() override { paused_ = false; }

private:
    void Notify(const std::function<void(NetworkCallbacks&)>& fn);
    // One room event, dispatched.
    void On(proto::Welcome& e);
    void On(proto::Closed& e);
    void On(proto::LobbyJoined& e);
    void On(event::RoomListUpdated& e);
    void On(event::RoomCreated& e);
    void On(event::RoomJoined& e);
    void On(proto::RoomLeft& e);
    void On(proto::RequestFailed& e);
    void On(event::PlayerEntered& e);
    void On(event::PlayerLeft& e);
    void On(event::MasterClientSwitched& e);
    void On(event::NicknameChanged& e);
    void On(proto::RoomPropertiesChanged& e);
    void On(proto::RemoteCallEvent& e);
    void On(proto::ObjectCreated& e);
    void On(proto::ObjectDestroyed& e);
    void On(proto::StateStreamEvent& e);
    void On(proto::ErrorReply& e);
    void On(event::PlayerAway& e);
    void On(event::PlayerBack& e);
    void On(event::ConnectionInterrupted& e);
    void On(event::Rejoined& e);
    void On(proto::Notice& e);
    void SendStreams();
    void ReconnectAfterLoss();
    // Tells the room client how long the app was away when it comes back to the foreground.
    void FollowBackground();
    // Offline: the answers of this client's own room server taken in.
    void AnswerOffline();

    bs::Context& ctx_;
    std::unique_ptr<LoopbackServer> ownServer_;  // offline
    std::unique_ptr<RoomClient> client_;
    bool dispatching_ = false;
    std::optional<std::string> nickname_;
    bool bot_ = false;
    bool paused_ = false;
    bool endedHere_ = false;  // the next Closed is this client's own doing
    bool reconnecting_ = false;
    bool inBackground_ = false;
    double backgroundAt_ = 0;  // real time the app went to the background
    std::optional<double> reconnectAt_;  // real time of the next attempt
    double reconnectWait_ = kReconnectSeconds;
    int reconnectAttempts_ = 0;
    const proto::ObjectCreated* creating_ = nullptr;
    std::unordered_map<int, NetworkIdentity*> identities_;  // registered while alive
    std::vector<NetworkCallbacks*> callbacks_;
    struct WarningWindow {
        double start = -1e9;
        int heldBack = 0;
    };
    std::unordered_map<int, WarningWindow> warnings_;  // by actor
};

}  // namespace bs::net
