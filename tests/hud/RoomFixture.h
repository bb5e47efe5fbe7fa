#pragma once
// Several headless clients in one room of the in-process room server, all
// stepped together by the virtual clock.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Context.h"
#include "platform/net/LoopbackTransport.h"
#include "platform/net/Network.h"

class RoomTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    // A new client that has joined (or created) the room; the first one is the master client.
    bs::Context& Join(const std::string& room = "hud") {
        auto ctx = std::make_unique<bs::Context>(
            bs::ContextOptions{"client" + std::to_string(clients.size() + 1), BRICKSTORM_ASSETS, 11});
        auto* net = ctx->AddSystem<bs::net::Network>(*ctx);
        net->UseServer(server.NewTransport());
        net->ConnectUsingSettings();
        clients.push_back(std::move(ctx));
        PumpUntil([net] { return net->IsConnected(); });
        net->JoinOrCreateRoom(room, bs::net::RoomOptions{});
        PumpUntil([net] { return net->InRoom(); });
        return *clients.back();
    }
    void Pump(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            server.Step();
            server.Advance(kDt);
            for (auto& c : clients) c->Frame(kDt);
        }
    }
    void PumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 600 && !done(); ++i) Pump();
        ASSERT_TRUE(done()) << "the room service did not answer";
    }

    bs::net::LoopbackServer server;
    std::vector<std::unique_ptr<bs::Context>> clients;
};
