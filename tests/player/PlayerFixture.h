#pragma once
// One client in a room whose other side the test plays: a scripted session
// records what this client sends and delivers what the test pushes (other
// players' characters, their shots, their state records). The client has
// real physics, the interface event system, a profile in a temporary folder,
// the match driver, the player rig and HUD templates and a ground to stand on.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/net/Session.h"

class PlayerController;
class PlayerStatus;

namespace bs {
class GameObject;
}

// The room as this client sees it; the test stands for everyone else.
class ScriptedRoom : public bs::net::Session {
public:
    struct SentRpc {
        int viewId = 0;
        std::string method;
        bs::net::Target target = bs::net::Target::All;
        int toActor = 0;
        bs::net::Args args;
    };
    struct SentCreation {
        int viewId = 0;
        std::string templateName;
        glm::vec3 position{0.0f};
    };

    int localActor = 1;
    std::vector<bs::net::PlayerInfo> players{{1, "me", true, true}, {2, "other", false, false}};
    std::deque<bs::net::SessionEvent> inbox;
    std::vector<SentRpc> rpcs;
    std::vector<SentCreation> creations;
    std::vector<int> destructions;
    int ownDestructions = 0;
    std::vector<std::pair<int, bs::net::Args>> streams;

    // Calls of one method sent so far.
    std::vector<SentRpc> Sent(const std::string& method) const;
    // Views this client created in the room and has not destroyed through it.
    std::vector<SentCreation> LiveCreations() const;

    void Connect(const std::string&, const std::optional<std::string>&) override {}
    void Disconnect() override {}
    bool IsConnected() const override { return true; }
    bool IsConnecting() const override { return false; }
    void JoinLobby() override {}
    bool InLobby() const override { return false; }
    int CountOfPlayers() const override { return static_cast<int>(players.size()); }
    std::vector<bs::net::RoomInfo> RoomList() const override { return {}; }
    void CreateRoom(const std::string&, const bs::net::RoomOptions&) override {}
    void JoinRoom(const std::string&) override {}
    void JoinOrCreateRoom(const std::string&, const bs::net::RoomOptions&) override {}
    void JoinRandomRoom() override {}
    void LeaveRoom() override {}
    bool InRoom() const override { return true; }
    std::string RoomName() const override { return "test room"; }
    int LocalActor() const override { return localActor; }
    int MasterActor() const override { return 1; }
    std::vector<bs::net::PlayerInfo> Players() const override { return players; }
    bs::net::Properties RoomProperties() const override { return {}; }
    void SetRoomProperties(const bs::net::Properties&) override {}
    void SetNickName(const std::string&) override {}
    void CloseConnection(int) override {}
    void SendRpc(int viewId, const std::string& method, bs::net::Target target, int targetActor,
                 const bs::net::Args& args) override {
        rpcs.push_back({viewId, method, target, targetActor, args});
    }
    int SendInstantiate(const std::string& templateName, const glm::vec3& position, const glm::quat&, int,
                        const bs::net::Args&) override {
        const int viewId = localActor * bs::net::kViewIdsPerActor + static_cast<int>(creations.size()) + 1;
        creations.push_back({viewId, templateName, position});
        return viewId;
    }
    void SendDestroy(int viewId) override { destructions.push_back(viewId); }
    void SendDestroyOwnObjects() override { ++ownDestructions; }
    void SendStream(int viewId, const bs::net::Args& values) override {
        streams.emplace_back(viewId, values);
    }
    void Service() override {}
    bool Poll(bs::net::SessionEvent& out) override;
};

// The player's share of the gameplay scene: ground, the shared-call and match components, the
// player rig and HUD templates. The first frame after it spawns the local character.
void BuildPlayerScene(bs::Context& ctx);

class PlayerTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;
    static constexpr const char* kCharacter = "SP2_Character_Reporter_Black";

    PlayerTest();
    ~PlayerTest() override;

    // Builds the scene; the first frame spawns the local character.
    void Start();
    void Frames(int n = 1);

    // Another player's character arriving on this client; returns it after the frame that creates it.
    bs::GameObject* RemoteCharacter(int actor, const glm::vec3& position);
    // Another client's call or state record on one of our views, delivered next frame.
    void PushRpc(int viewId, const std::string& method, bs::net::Args args, int senderActor);
    void PushStream(int viewId, bs::net::Args values, int senderActor);

    PlayerController& Controller() const;
    bs::GameObject* Character() const;
    PlayerStatus& Status() const;
    static int ViewOf(const bs::GameObject& object);
    // The screen centre of an interface element found by path.
    glm::vec2 ScreenCenterOf(const std::string& path) const;
    // Objects named so in the whole client.
    int CountNamed(const std::string& name) const;

    std::filesystem::path profileDir;
    bs::Context ctx;
    ScriptedRoom* room = nullptr;
    bs::net::Network* net = nullptr;
    std::vector<std::string> errors;    // error lines of the engine log
    std::vector<std::string> warnings;  // and its warnings

private:
    int nextRemoteView_ = 1;
};
