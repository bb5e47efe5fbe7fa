/*
 * Adapts one RoomClient to the Session interface and keeps no state of its own: the inline calls
 * and queries go straight to the client, so their answers are whatever it holds at that moment.
 * Calls that carry engine values, such as arguments or properties, are defined out of line, with
 * ToWire and FromWire as the conversions between the two value types. Each frame runs Service,
 * then Poll until it returns false, then Flush at the end.
 */
#pragma once
// The engine's Session on top of a RoomClient: connects the game's Network to
// our room server (over ENet, or in process through the loopback transport).

#include <memory>

#include "platform/net/RoomClient.h"
#include "platform/net/Session.h"

namespace bs::net {

class ServerSession : public Session {
public:
    // Takes sole ownership. The client must not be null, since the forwarding methods dereference
    // it unchecked.
    explicit ServerSession(std::unique_ptr<RoomClient> client);
    // The reference is valid only while this session lives.
    RoomClient& Client() { return *client_; }

    void Connect(const std::string& gameVersion, const std::optional<std::string>& nickname) override;
    void Disconnect() override { client_->Disconnect(); }
    bool IsConnected() const override { return client_->IsConnected(); }
    bool IsConnecting() const override { return client_->IsConnecting(); }
    void JoinLobby() override { client_->JoinLobby(); }
    bool InLobby() const override { return client_->InLobby(); }
    int CountOfPlayers() const override { return client_->PlayersOnServer(); }
    std::vector<RoomInfo> RoomList() const override;
    void CreateRoom(const std::string& name, const RoomOptions& options) override;
    void JoinRoom(const std::string& name) override { client_->JoinRoom(name); }
    void JoinOrCreateRoom(const std::string& name, const RoomOptions& options) override;
    void JoinRandomRoom() override { client_->JoinRandomRoom(); }
    void LeaveRoom() override { client_->LeaveRoom(); }
    bool InRoom() const override { return client_->InRoom(); }
    std::string RoomName() const override { return client_->RoomName(); }
    // Session promises 0 outside a room, so the options count only while InRoom() holds: a limit
    // of 8 reads as 8 inside and 0 after leaving.
    int RoomMaxPlayers() const override { return client_->InRoom() ? client_->RoomOptions().maxPlayers : 0; }
    int LocalActor() const override { return client_->LocalActor(); }
    int MasterActor() const override { return client_->MasterActor(); }
    std::vector<PlayerInfo> Players() const override;
    Properties RoomProperties() const override;
    void SetRoomProperties(const Properties& changed) override;
    void SetNickName(const std::string& nickname) override { client_->SetNickname(nickname); }
    void SetBot(bool bot) override { client_->SetBot(bot); }
    void CloseConnection(int actor) override { client_->CloseConnection(actor); }
    void SendRpc(int viewId, const std::string& method, Target target, int targetActor,
                 const Args& args) override;
    int SendInstantiate(const std::string& templateName, const glm::vec3& position, const glm::quat& rotation,
                        int group, const Args& data) override;
    void SendDestroy(int viewId) override { client_->Destroy(viewId); }
    void SendDestroyOwnObjects() override { client_->DestroyOwnObjects(); }
    void SendStream(int viewId, const Args& values) override;
    void Service() override { client_->Service(); }
    // The base version does nothing, so without this override the client would never hear of the
    // pause.
    void Resumed(double awaySeconds) override { client_->Resumed(awaySeconds); }
    void Flush() override { client_->Flush(); }
    bool Poll(SessionEvent& out) override;

    // Conversions between the engine's values and the wire's.
    static proto::Value ToWire(const Arg& a);
    // Unlike ToWire this can fail; use out only after true.
    static bool FromWire(const proto::Value& v, Arg& out);

private:
    // Takes the event as an rvalue, so its contents may be moved into out; don't read e
    // afterwards.
    bool Translate(RoomEvent&& e, SessionEvent& out);
    std::unique_ptr<RoomClient> client_;
};

}  // namespace bs::net
