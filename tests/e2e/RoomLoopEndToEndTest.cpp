// A join by name on the real server process with four service loops: the lobby says where the
// room lives, or where a new one goes, and the client connects to that loop itself, so no request
// is handed over; a word that is stale by the time the client arrives (the room closed and was
// made again on another loop) still gets it into the room, the old way.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "ServerAndLogs.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RoomClient.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using bs::net::RoomClient;

namespace {

constexpr int kLoops = 4;

class RoomLoopEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("brickstorm-room-loop-" + std::to_string(getpid()));
        fs::create_directories(dir);
        log = dir / "server.log";
        server = std::make_unique<Process>(
            std::vector<std::string>{BRICKSTORM_BIN_DIR "/brickstorm-server", "--bind", "127.0.0.1", "--port",
                                     "0", "--threads", std::to_string(kLoops), "--player-ttl", "0",
                                     "--log-level", "debug"},
            log);
        const std::regex listening("loop ([0-9]+): listening on [0-9.]+:([0-9]+)");
        ASSERT_TRUE(WaitFor(
            [&] {
                for (const std::string& line : Lines(log, "loop ")) {
                    std::smatch m;
                    if (std::regex_search(line, m, listening)) ports[std::stoi(m[1])] = std::stoi(m[2]);
                }
                return ports.size() == kLoops;
            },
            10s))
            << "logs in " << dir;
    }
    void TearDown() override {
        clients.clear();
        server.reset();
        if (!HasFailure()) fs::remove_all(dir);
    }

    RoomClient& Connect(const std::string& nickname, int loop = 0) {
        clients.push_back(
            std::make_unique<RoomClient>(bs::net::EnetTransport::Connect("127.0.0.1", ports[loop])));
        RoomClient& c = *clients.back();
        c.Connect("loops", nickname);
        EXPECT_TRUE(Pump([&] { return c.IsConnected(); })) << nickname;
        return c;
    }
    // Services every client (or only those given) until done() holds or 10 s pass.
    bool Pump(const std::function<bool()>& done, std::vector<RoomClient*> only = {}) {
        return WaitFor(
            [&] {
                for (auto& c : clients) {
                    if (!only.empty() && std::find(only.begin(), only.end(), c.get()) == only.end()) continue;
                    c->Service();
                    while (c->NextEvent()) {
                    }
                    c->Flush();
                }
                return done();
            },
            10s);
    }
    // The loop each room was made on, from the server's log.
    std::map<std::string, std::set<int>> MadeOn() {
        std::map<std::string, std::set<int>> on;
        const std::regex created("loop ([0-9]+): peer [0-9]+ created room '([^']+)'");
        for (const std::string& line : Lines(log, "loop ")) {
            std::smatch m;
            if (std::regex_search(line, m, created)) on[m[2]].insert(std::stoi(m[1]));
        }
        return on;
    }
    size_t HandOversLogged() { return Lines(log, "handed over to loop").size(); }

    fs::path dir, log;
    std::unique_ptr<Process> server;
    std::map<int, int> ports;
    std::vector<std::unique_ptr<RoomClient>> clients;
};

TEST_F(RoomLoopEndToEnd, AJoinByNameGoesStraightToItsRoomsLoopAndAStaleWordStillGetsThere) {
    bs::proto::RoomOptions options;
    options.maxPlayers = 4;
    // Four new rooms asked of the first loop go one to each loop, each made where it was placed.
    std::vector<RoomClient*> makers;
    for (int i = 0; i < kLoops; ++i) {
        makers.push_back(&Connect("maker" + std::to_string(i)));
        makers.back()->JoinOrCreateRoom("r" + std::to_string(i), options);
    }
    ASSERT_TRUE(Pump([&] {
        return std::all_of(makers.begin(), makers.end(), [](auto* c) { return c->InRoom(); });
    })) << "logs in "
        << dir;
    std::set<int> loops;
    for (const auto& [room, on] : MadeOn()) loops.insert(on.begin(), on.end());
    EXPECT_EQ(loops.size(), static_cast<size_t>(kLoops)) << "logs in " << dir;
    for (RoomClient* c : makers) EXPECT_EQ(c->HandOvers(), 0);
    EXPECT_EQ(makers[0]->DirectJoins(), 0) << "the first room stays on the loop that was asked";
    EXPECT_EQ(makers[1]->DirectJoins() + makers[2]->DirectJoins() + makers[3]->DirectJoins(), 3);

    // A player joins a room of the third loop by name from the first.
    RoomClient& joiner = Connect("joiner");
    joiner.JoinRoom("r2");
    ASSERT_TRUE(Pump([&] { return joiner.InRoom() && makers[2]->Players().size() == 2; }))
        << "logs in " << dir;
    EXPECT_EQ(joiner.RoomName(), "r2");
    EXPECT_EQ(joiner.HandOvers(), 0);
    EXPECT_EQ(joiner.DirectJoins(), 1);
    EXPECT_EQ(HandOversLogged(), 0u) << "logs in " << dir;

    // A late player asks for r1 and is told its loop; before it gets there, r1 closes and is made
    // again on another loop (a second room on r1's loop keeps that one from being the emptiest).
    RoomClient& second = Connect("second", 1);
    second.CreateRoom("r4", options);
    ASSERT_TRUE(Pump([&] { return second.InRoom(); }));
    ASSERT_EQ(MadeOn()["r4"], MadeOn()["r1"]) << "logs in " << dir;
    RoomClient& remaker = Connect("remaker", 3);
    RoomClient& late = Connect("late");
    late.JoinRoom("r1");
    late.Service();
    late.Flush();
    ASSERT_TRUE(WaitFor([&] { return Lines(log, "room 'r1' is on loop").size() == 2; }, 10s))
        << "logs in " << dir;
    std::vector<RoomClient*> others;
    for (auto& c : clients)
        if (c.get() != &late) others.push_back(c.get());
    makers[1]->LeaveRoom();
    ASSERT_TRUE(Pump([&] { return !makers[1]->InRoom(); }, others));
    remaker.CreateRoom("r1", options);
    ASSERT_TRUE(Pump([&] { return remaker.InRoom(); }, {&remaker}));
    ASSERT_EQ(MadeOn()["r1"].size(), 2u) << "made again elsewhere; logs in " << dir;

    ASSERT_TRUE(Pump([&] { return late.InRoom() && remaker.Players().size() == 2; })) << "logs in " << dir;
    EXPECT_EQ(late.RoomName(), "r1");
    EXPECT_EQ(late.DirectJoins(), 0);
    EXPECT_EQ(late.HandOvers(), 1) << "the old way, through its own loop's hand-over";
    // r1's old loop offered one too, which a client that came straight there does not follow.
    EXPECT_EQ(HandOversLogged(), 2u) << "logs in " << dir;
}

}  // namespace
