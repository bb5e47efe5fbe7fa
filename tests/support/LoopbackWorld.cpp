/*
 * Runs a loopback room server and its clients on one virtual clock. AddClient gives each client a
 * transport made by the server and starts its connection, but nothing moves until Step, which Run,
 * RunUntil and JoinRoom call in a loop.
 */
#include "support/LoopbackWorld.h"

#include <algorithm>

#include "platform/client/ClientSystems.h"
#include "platform/net/EmbeddedServer.h"
#include "platform/net/LoopbackTransport.h"
#include "platform/net/Network.h"
#include "platform/net/RoomClient.h"

namespace bs {

LoopbackWorld::LoopbackWorld(std::string assetsDir, std::string gameVersion)
    : assetsDir_(std::move(assetsDir)),
      gameVersion_(std::move(gameVersion)),
      server_(std::make_unique<net::LoopbackServer>(net::GameServerConfig(assetsDir_))) {}

LoopbackWorld::LoopbackWorld(std::string assetsDir, server::ServerConfig config)
    : assetsDir_(std::move(assetsDir)),
      gameVersion_("1.0"),
      server_(std::make_unique<net::LoopbackServer>(std::move(config))) {}

LoopbackWorld::~LoopbackWorld() {
    // Clients go first, since each was given a transport made by server_.
    clients_.clear();
    server_.reset();
}

Context& LoopbackWorld::AddClient(const std::string& name, uint64_t seed) {
    ClientSetup setup;
    setup.name = name;
    setup.assetsDir = assetsDir_;
    // Seed 0 means the next number: 1 for the first client, 2 for the second. After a removal a
    // number can come up again.
    setup.seed = seed ? seed : clients_.size() + 1;
    setup.gameVersion = gameVersion_;
    setup.transport = server_->NewTransport();
    clients_.push_back(MakeClient(std::move(setup)));
    Context& ctx = *clients_.back();
    Net(ctx).ConnectUsingSettings();
    return ctx;
}

net::Network& LoopbackWorld::Net(Context& client) {
    return *net::Network::Of(client);
}

bool LoopbackWorld::JoinRoom(Context& client, const std::string& room, const net::Properties& properties,
                             double timeoutSeconds) {
    net::Network& n = Net(client);
    // Both waits get the full timeout, so the default 5 s can add up to 10 s.
    if (!RunUntil([&] { return n.IsConnected(); }, timeoutSeconds)) return false;
    net::RoomOptions options;
    options.maxPlayers = 4;
    options.properties = properties;
    for (const auto& e : properties.Entries()) options.lobbyKeys.push_back(e.key);
    n.JoinOrCreateRoom(room, options);
    return RunUntil([&] { return n.InRoom(); }, timeoutSeconds);
}

void LoopbackWorld::RemoveClient(Context& client) {
    auto it = std::find_if(clients_.begin(), clients_.end(), [&](auto& c) { return c.get() == &client; });
    if (it == clients_.end()) return;
    net::Network& n = Net(client);
    n.Client().Disconnect();
    n.EndFrame();
    server_->Step();
    // Destroys the Context, so the caller's reference is dead from here on.
    clients_.erase(it);
}

void LoopbackWorld::Step(float dt) {
    server_->Step();
    for (auto& c : clients_) c->Frame(dt);
    // A second server step, so that what the clients sent in this frame can be handled before the
    // server's time moves on.
    server_->Step();
    server_->Advance(dt);
}

void LoopbackWorld::Run(double seconds, float dt) {
    // Rounds to the nearest frame: the float 1/60 is slightly too large, so 2.0 s gives just under
    // 120 and a plain cast would run 119.
    const int frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) Step(dt);
}

bool LoopbackWorld::RunUntil(const std::function<bool()>& condition, double timeoutSeconds, float dt) {
    const int frames = static_cast<int>(timeoutSeconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) {
        if (condition()) return true;
        Step(dt);
    }
    // Looks once more after the last step; with a zero timeout this is the only check.
    return condition();
}

}  // namespace bs
