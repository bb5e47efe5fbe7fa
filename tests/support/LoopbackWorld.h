#pragma once
// A room server and several game clients in one process, stepped together on
// one virtual clock: the world of the scenario tests.
//
//   bs::LoopbackWorld world(BRICKSTORM_ASSETS);
//   auto& a = world.AddClient("a");     // connected, not yet in a room
//   world.JoinRoom(a, "room");          // runs until a is in the room
//   world.Run(2.0);                     // two seconds of game time for everyone

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Context.h"
#include "platform/net/NetTypes.h"
#include "server/ServerCore.h"

namespace bs::net {
class LoopbackServer;
class Network;
class RoomClient;
}  // namespace bs::net

namespace bs {

class LoopbackWorld {
public:
    explicit LoopbackWorld(std::string assetsDir, std::string gameVersion = "1.0");
    // With a server of these settings instead of the game's own (net::GameServerConfig).
    LoopbackWorld(std::string assetsDir, server::ServerConfig config);
    ~LoopbackWorld();

    // A new client, connected to the server (the connection completes within a few steps).
    Context& AddClient(const std::string& name, uint64_t seed = 0);
    // Joins or creates the room with the given properties and runs until the client is in it.
    bool JoinRoom(Context& client, const std::string& room, const net::Properties& properties = {},
                  double timeoutSeconds = 5.0);
    // Removes a client as if its game closed: its connection drops and the server cleans up.
    void RemoveClient(Context& client);

    // One frame of dt for the server and every client.
    void Step(float dt = 1.0f / 60.0f);
    // Frames of dt until `seconds` of game time have passed.
    void Run(double seconds, float dt = 1.0f / 60.0f);
    // Frames until the condition holds; false when it did not within the timeout.
    bool RunUntil(const std::function<bool()>& condition, double timeoutSeconds = 10.0, float dt = 1.0f / 60.0f);

    const std::vector<std::unique_ptr<Context>>& Clients() const { return clients_; }
    net::LoopbackServer& Server() { return *server_; }
    static net::Network& Net(Context& client);

private:
    std::string assetsDir_;
    std::string gameVersion_;
    std::unique_ptr<net::LoopbackServer> server_;
    std::vector<std::unique_ptr<Context>> clients_;
};

}  // namespace bs
