// Real UDP on 127.0.0.1: the brickstorm-server program, and the server embedded in a client.

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <functional>

#include <enet/enet.h>

#include "ServerProcess.h"
#include "platform/net/EmbeddedServer.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RoomClient.h"

namespace bs::net::testing {
namespace {

using Clock = std::chrono::steady_clock;

struct Player {
    std::unique_ptr<RoomClient> client;
    std::vector<RoomEvent> events;
    std::vector<std::string> calls;
    int states = 0;
};

// Pumps everything until done() holds or 10 s of real time pass (the network is real here).
bool RunUntil(std::vector<Player*> players, const std::function<void()>& pumpServer,
              const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        if (pumpServer) pumpServer();
        for (Player* p : players) {
            p->client->Service();
            while (auto ev = p->client->NextEvent()) {
                if (auto* call = std::get_if<proto::RemoteCallEvent>(&*ev))
                    p->calls.push_back(call->method);
                if (std::holds_alternative<proto::StateStreamEvent>(*ev)) ++p->states;
                p->events.push_back(std::move(*ev));
            }
        }
        if (done()) return true;
        pollfd none{-1, 0, 0};
        poll(&none, 0, 1);  // yield the CPU to the server between rounds
    }
    return false;
}

Player Join(uint16_t port, const std::string& nickname) {
    Player p;
    p.client = std::make_unique<RoomClient>(EnetTransport::Connect("127.0.0.1", port));
    p.client->Connect("e2e", nickname);
    proto::RoomOptions options;
    options.maxPlayers = 4;
    p.client->JoinOrCreateRoom("arena", options);
    return p;
}

// One short match over real sockets: joining, a buffered call for a late joiner, a state stream,
// and the master leaving.
void PlayAMatch(uint16_t port, const std::function<void()>& pumpServer) {
    Player a = Join(port, "a");
    ASSERT_TRUE(RunUntil({&a}, pumpServer, [&] { return a.client->InRoom(); }));
    Player b = Join(port, "b");
    ASSERT_TRUE(RunUntil({&a, &b}, pumpServer,
                         [&] { return b.client->InRoom() && a.client->Players().size() == 2; }));
    EXPECT_TRUE(a.client->IsMasterClient());

    ASSERT_TRUE(a.client->SendRemoteCall(3, "SetStage", proto::Target::AllBuffered, {proto::Value(4)}));
    const int body = b.client->Instantiate("prop_box1", {0, 1, 0}, {0, 0, 0, 1}, 0, {});
    ASSERT_NE(body, 0);
    ASSERT_TRUE(RunUntil({&a, &b}, pumpServer, [&] { return a.client->OwnerOf(body) == 2; }));
    ASSERT_TRUE(RunUntil({&a, &b}, pumpServer, [&] {
        b.client->SendState(body, {proto::Value(std::vector<float>{1, 2, 3})});
        return a.states >= 3 && b.calls.size() == 1;
    }));

    Player c = Join(port, "c");
    ASSERT_TRUE(RunUntil({&a, &b, &c}, pumpServer, [&] { return c.client->InRoom() && !c.calls.empty(); }));
    EXPECT_EQ(c.calls, std::vector<std::string>{"SetStage"});
    EXPECT_EQ(c.client->OwnerOf(body), 2);

    a.client->Disconnect();
    ASSERT_TRUE(RunUntil({&a, &b, &c}, pumpServer, [&] { return c.client->MasterActor() == 2; }));
    EXPECT_TRUE(b.client->IsMasterClient());
    EXPECT_EQ(c.client->Players().size(), 2u);
}

TEST(EndToEnd, RealServerProcessPlaysAMatchOverUdp) {
    ServerProcess server;
    ASSERT_NE(server.Port(), 0);
    PlayAMatch(server.Port(), nullptr);
}

TEST(EndToEnd, EmbeddedServerPlaysAMatchOverUdp) {
    EmbeddedServer server;
    std::string error;
    ASSERT_TRUE(server.Start(0, error)) << error;
    PlayAMatch(server.Port(), [&] { server.Service(); });
}

// A client that plays ten times faster than real time sends ten times as many state records a
// real second. Its own server counts the sending budget in that game time, so a pace within the
// budget per game second loses nothing; on real time alone the same records are over budget.
TEST(EndToEnd, AnEmbeddedServerCountsTheSendingBudgetInItsClientsGameTime) {
    const double perSecond = server::ServerConfig{}.maxStreamRecordsPerSecond;
    for (const bool gameClock : {true, false}) {
        SCOPED_TRACE(gameClock ? "on the game clock" : "on real time");
        EmbeddedServer server;
        std::string error;
        ASSERT_TRUE(server.Start(0, error)) << error;
        double game = 0;
        auto pump = [&] { gameClock ? server.Service(0, game) : server.Service(); };
        Player a = Join(server.Port(), "a");
        ASSERT_TRUE(RunUntil({&a}, pump, [&] { return a.client->InRoom(); }));
        const int body = a.client->Instantiate("prop_box1", {0, 1, 0}, {0, 0, 0, 1}, 0, {});
        ASSERT_TRUE(RunUntil({&a}, pump, [&] { return a.client->OwnerOf(body) == 1; }));
        // Frames of 1/60 s of game time, as fast as the machine goes: half the budget a game
        // second, and over 1.5 budgets in all.
        const int perFrame = static_cast<int>(perSecond / 120);
        const auto started = Clock::now();
        for (int frame = 0; frame < 200; ++frame) {
            game += 1.0 / 60;
            for (int r = 0; r < perFrame; ++r) a.client->SendState(body, {proto::Value(frame)});
            a.client->Service();
            pump();
        }
        ASSERT_TRUE(RunUntil({&a}, pump, [&] { return true; }));
        if (Clock::now() - started > std::chrono::milliseconds(1500)) GTEST_SKIP() << "too slow a machine";
        const auto dropped = server.Core().Stats().droppedOverBudget;
        if (gameClock)
            EXPECT_EQ(dropped, 0u);
        else
            EXPECT_GT(dropped, 0u) << "real clients stay within the budget";
    }
}

// Raw ENet connections from one address that never say Hello, one sending a packet far over
// the protocol's limit: the server takes a household's worth of them, never reassembles the big
// one, and lets their places go after the short hello wait.
TEST(EndToEnd, ConnectionsFromOneAddressAreCappedAndOversizedPacketsNeverReachTheServer) {
    EmbeddedServer server;
    std::string error;
    ASSERT_TRUE(server.Start(0, error)) << error;
    ENetHost* flood = enet_host_create(nullptr, 40, 2, 0, 0);
    ASSERT_NE(flood, nullptr);
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = server.Port();
    for (int i = 0; i < 40; ++i) enet_host_connect(flood, &address, 2, 0);
    auto pump = [&](double seconds, const std::function<void()>& each) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            ENetEvent ev;
            while (enet_host_service(flood, &ev, 1) > 0) {
                if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
            }
            server.Service();
            if (each) each();
        }
    };
    pump(1.0, nullptr);
    EXPECT_EQ(server.Core().Stats().peers, 32u);
    std::vector<uint8_t> big(1024 * 1024, 0);
    for (size_t i = 0; i < flood->peerCount; ++i) {
        ENetPeer& peer = flood->peers[i];
        if (peer.state != ENET_PEER_STATE_CONNECTED) continue;
        enet_peer_send(&peer, 0, enet_packet_create(big.data(), big.size(), ENET_PACKET_FLAG_RELIABLE));
        break;
    }
    pump(1.0, nullptr);
    EXPECT_EQ(server.Core().Stats().refusedRequests, 0u) << "the big packet reached the server's core";

    // The silent ones are closed after the hello wait; a player then gets in.
    Player p;
    p.client = std::make_unique<RoomClient>(EnetTransport::Connect("127.0.0.1", server.Port()));
    pump(server::ServerConfig{}.handshakeTimeout + 1.0, nullptr);
    p.client->Connect("e2e", "p");
    EXPECT_TRUE(RunUntil(
        {&p}, [&] { server.Service(); }, [&] { return p.client->IsConnected(); }));
    enet_host_destroy(flood);
}

TEST(EndToEnd, UnknownServerAddressEndsInDisconnected) {
    Player p;
    p.client = std::make_unique<RoomClient>(EnetTransport::Connect("no.such.host.invalid", 5055));
    p.client->Connect("e2e", "p");
    ASSERT_TRUE(RunUntil({&p}, nullptr, [&] { return !p.client->IsConnecting(); }));
    ASSERT_EQ(p.events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<proto::Closed>(p.events[0]));
}


// A host that takes the connection and never answers Hello, as a loop swamped by a join storm
// that dropped the handshake it could not finish: the client gives the connection up once Hello
// has waited its time (a clock of the test's own), rather than for ENet's own timeout.
TEST(EndToEnd, AConnectionWhoseHelloIsNeverAnsweredIsGivenUpAfterItsWait) {
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    ENetHost* silent = enet_host_create(&any, 4, 2, 0, 0);
    ASSERT_NE(silent, nullptr);
    ENetAddress bound{};
    ASSERT_EQ(enet_socket_get_address(silent->socket, &bound), 0);
    double clock = 100.0;
    Player p;
    p.client = std::make_unique<RoomClient>(EnetTransport::Connect("127.0.0.1", bound.port));
    p.client->SetClock([&] { return clock; });
    p.client->Connect("1.0", "Tess");
    auto pumpSilent = [&] {
        ENetEvent ev;
        while (enet_host_service(silent, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        }
    };
    // The transport is up once the host has seen the connection; Hello then waits.
    ASSERT_TRUE(RunUntil({&p}, pumpSilent, [&] { return silent->connectedPeers > 0; }));
    RunUntil({&p}, pumpSilent, [] { return true; });
    clock += RoomClient::kWelcomeSeconds - 0.1;
    RunUntil({&p}, pumpSilent, [] { return true; });
    EXPECT_TRUE(p.client->IsConnecting()) << "still waiting within the time";
    clock += 0.2;
    ASSERT_TRUE(RunUntil({&p}, pumpSilent, [&] { return !p.client->IsConnecting(); }));
    const proto::Closed* closed = nullptr;
    for (const RoomEvent& ev : p.events) {
        if (auto* c = std::get_if<proto::Closed>(&ev)) closed = c;
    }
    ASSERT_NE(closed, nullptr);
    EXPECT_NE(closed->reason.find("did not answer within 3 s"), std::string::npos) << closed->reason;
    p.client.reset();
    enet_host_destroy(silent);
}

}  // namespace
}  // namespace bs::net::testing
