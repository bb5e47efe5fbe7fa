#pragma once
// One client in a room whose other side the test plays: the room records what
// this client sends and delivers what the test pushes (other players'
// characters, their shots, their state records). The client has
// real physics, the interface event system, a profile in a temporary folder,
// the match driver, the player rig and HUD templates and a ground to stand on.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/net/LoopbackTransport.h"
#include "platform/net/RoomClient.h"

class PlayerController;
class PlayerStatus;

namespace bs {
class GameObject;
}

// The room of this client on a real room server in this process. The test stands for everyone
// else, through room clients of their own (actor 2 is there from the start; others join when a
// test speaks for them), and reads what this client sent off the wire.
class ScriptedRoom {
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

    ScriptedRoom();
    ~ScriptedRoom();
    // Puts the client in the room, with actor 2 beside it.
    void Enter(bs::net::Network& net);
    // Another player's room client, joining (with those before it) when first asked for.
    bs::net::RoomClient& Other(int actor);
    // Moves what the others sent to the server and its answers to the client.
    void BeforeFrame();
    // Moves what the client sent this frame to the server and its answers to the others.
    void AfterFrame();

    std::vector<SentRpc> rpcs;
    std::vector<SentCreation> creations;
    std::vector<int> destructions;
    int ownDestructions = 0;
    std::vector<std::pair<int, bs::net::Args>> streams;

    // Calls of one method sent so far.
    std::vector<SentRpc> Sent(const std::string& method) const;
    // Views this client created in the room and has not destroyed through it.
    std::vector<SentCreation> LiveCreations() const;

private:
    void Read(std::span<const uint8_t> packet);

    std::unique_ptr<bs::net::LoopbackServer> server_;
    bs::net::LoopbackTransport* mine_ = nullptr;
    std::vector<std::unique_ptr<bs::net::RoomClient>> others_;  // actors 2, 3, ...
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
    std::unique_ptr<ScriptedRoom> room;
    bs::net::Network* net = nullptr;
    std::vector<std::string> errors;    // error lines of the engine log
    std::vector<std::string> warnings;  // and its warnings
};
