// A phone's network between one player and the real room server process, through a fault relay
// on real UDP: a link dark for less than the seat's time-to-live brings the same player back with
// its blocks, seen so by the others; dark for longer, the player goes as today and comes back as a
// new one; loss and delay through a match drop nobody; a killed host is noticed by the others.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "FaultRelay.h"
#include "ServerAndLogs.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RoomClient.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The player number in the first line of `log` that matches `pattern` (its one group); 0 when none.
int NumberIn(const fs::path& log, const std::string& marker, const std::regex& pattern) {
    for (const std::string& line : Lines(log, marker)) {
        std::smatch m;
        if (std::regex_search(line, m, pattern)) return std::stoi(m[1]);
    }
    return 0;
}

class RejoinEndToEnd : public ::testing::Test {
protected:
    const std::string bin = BRICKSTORM_BIN_DIR;
    fs::path dir;
    std::unique_ptr<Process> server;
    int port = 0;

    void Start(const std::string& name, std::vector<std::string> serverFlags = {}) {
        dir = fs::temp_directory_path() / ("brickstorm-" + name + "-" + std::to_string(getpid()));
        fs::create_directories(dir);
        port = StartServer(bin, dir / "server.log", server, serverFlags);
        ASSERT_NE(port, 0) << "logs in " << dir;
    }
    void TearDown() override {
        server.reset();
        std::error_code ec;
        if (!HasFailure()) fs::remove_all(dir, ec);
    }
    // A client of room "r" at 20 times normal speed unless its flags give a time scale of their
    // own, logging to NAME.log.
    std::unique_ptr<Process> Client(const std::string& name, uint16_t to, std::vector<std::string> flags) {
        if (std::find(flags.begin(), flags.end(), "--time-scale") == flags.end())
            flags.insert(flags.begin(), {"--time-scale", "20"});
        return std::make_unique<Process>(ClientCommand(bin, to, "r", name, dir / name, flags),
                                         dir / (name + ".log"));
    }
    int JoinedAs(const std::string& name, size_t nth = 1) {
        const auto lines = Lines(dir / (name + ".log"), "joined room \"r\" as player ");
        if (lines.size() < nth) return 0;
        return std::stoi(lines[nth - 1].substr(std::string("joined room \"r\" as player ").size()));
    }
    bool Logged(const std::string& file, const std::string& text) { return !Lines(dir / file, text).empty(); }
    std::string Seat(int actor) { return "(actor " + std::to_string(actor) + " in 'r') "; }
};

TEST_F(RejoinEndToEnd, DarkForLessThanTheSeatsTimeTheSamePlayerIsBackWithItsBlocksInAFullRoom) {
    Start("rejoin");
    FaultRelay relay(static_cast<uint16_t>(port));
    auto host = Client("Host", port,
                       {"--headless", "--bots", "2", "--bot-profiles", (dir / "bots").string(), "--seed", "3",
                        "--seconds", "3000"});
    ASSERT_TRUE(WaitFor([&] { return Lines(dir / "Host.log", "joined room \"r\"").size() == 3; }, 20s))
        << "logs in " << dir;
    auto phone = Client("Phone", relay.Port(), {"--bot", "--seed", "5", "--seconds", "3000"});
    ASSERT_TRUE(WaitFor([&] { return JoinedAs("Phone") != 0; }, 20s)) << "logs in " << dir;
    const int actor = JoinedAs("Phone");
    // The room is full now, and the phone's player builds its shelter in the build phase.
    ASSERT_TRUE(WaitFor([&] { return Logged("Phone.log", "banner: Build to escape"); }, 30s)) << "logs in " << dir;
    std::this_thread::sleep_for(2s);

    relay.GoDark(5s);
    ASSERT_TRUE(WaitFor([&] { return Logged("server.log", Seat(actor) + "lost connection"); }, 10s))
        << "logs in " << dir;
    ASSERT_TRUE(WaitFor([&] { return Logged("Host.log", "banner: Phone lost connection"); }, 5s))
        << "the others are told; logs in " << dir;
    ASSERT_TRUE(WaitFor([&] { return Logged("server.log", Seat(actor) + "is back"); }, 20s)) << "logs in " << dir;
    EXPECT_TRUE(Logged("Phone.log", "Reconnecting…"));
    EXPECT_TRUE(WaitFor([&] { return Logged("Phone.log", "reconnected: back in the match as the same player"); }, 5s));
    const int objects = NumberIn(dir / "server.log", Seat(actor) + "is back", std::regex("with its ([0-9]+) objects"));
    EXPECT_GE(objects, 2) << "its body and at least a block are still its own; logs in " << dir;
    ASSERT_TRUE(WaitFor([&] { return Logged("Host.log", "banner: Phone is back"); }, 5s)) << "logs in " << dir;
    EXPECT_FALSE(Logged("server.log", Seat(actor) + "left")) << "logs in " << dir;
    EXPECT_EQ(Lines(dir / "Phone.log", "joined room \"r\"").size(), 1u) << "no second join, no second body";
    // It plays on in the full room as before: the next stage ends with everyone still in.
    const size_t ended = Lines(dir / "Host.log", "dialog: Survivors / ").size();
    EXPECT_TRUE(WaitFor([&] { return Lines(dir / "Host.log", "dialog: Survivors / ").size() > ended; }, 60s))
        << "logs in " << dir;
    EXPECT_FALSE(Logged("server.log", Seat(actor) + "left")) << "logs in " << dir;
    EXPECT_TRUE(phone->Running() && host->Running());
}

TEST_F(RejoinEndToEnd, DarkForLongerThanTheSeatsTimeThePlayerGoesAndComesBackAsANewOne) {
    Start("rejoin-late", {"--player-ttl", "2"});
    FaultRelay relay(static_cast<uint16_t>(port));
    auto host = Client("Host", port, {"--headless", "--seed", "3", "--seconds", "3000"});
    ASSERT_TRUE(WaitFor([&] { return JoinedAs("Host") != 0; }, 20s)) << "logs in " << dir;
    auto phone = Client("Phone", relay.Port(), {"--bot", "--seed", "5", "--seconds", "3000"});
    ASSERT_TRUE(WaitFor([&] { return JoinedAs("Phone") != 0; }, 20s)) << "logs in " << dir;
    const int actor = JoinedAs("Phone");

    // Dark until both ends have given the seat up: how soon each finds the link silent depends on
    // when it last heard the other, and a fixed dark time near the seat's end races the rejoins.
    relay.GoDark(60s);
    ASSERT_TRUE(WaitFor([&] { return Logged("server.log", Seat(actor) + "left: nobody took it back"); }, 15s))
        << "logs in " << dir;
    ASSERT_TRUE(WaitFor([&] { return Logged("Phone.log", "the seat was not taken back within 2 s"); }, 15s))
        << "logs in " << dir;
    relay.GoDark(0s);
    ASSERT_TRUE(WaitFor([&] { return JoinedAs("Phone", 2) != 0; }, 25s)) << "logs in " << dir;
    EXPECT_NE(JoinedAs("Phone", 2), actor) << "a new player";
    EXPECT_TRUE(Logged("Host.log", "banner: Phone lost connection")) << "logs in " << dir;
}

TEST_F(RejoinEndToEnd, ALossOfATenthWithDelayThroughAMatchDropsNobody) {
    Start("lossy");
    FaultRelay relay(static_cast<uint16_t>(port), 7);
    relay.SetLoss(0.1);
    relay.SetDelay(150ms);
    auto host = Client("Host", port, {"--headless", "--seed", "3", "--seconds", "3000"});
    ASSERT_TRUE(WaitFor([&] { return JoinedAs("Host") != 0; }, 20s)) << "logs in " << dir;
    // At 5 times normal speed: a loaded machine must not starve the player's own loop for seconds.
    auto phone = Client("Phone", relay.Port(),
                        {"--bot", "--seed", "5", "--stages", "1", "--time-scale", "5", "--seconds", "3000"});
    int status = 0;
    ASSERT_TRUE(phone->Wait(120s, status)) << "the match did not end; logs in " << dir;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Lines(dir / "Phone.log", "dialog: Survivors / ").size(), 1u) << "logs in " << dir;
    EXPECT_FALSE(Logged("server.log", "lost connection")) << "logs in " << dir;
    EXPECT_FALSE(Logged("Phone.log", "Reconnecting")) << "logs in " << dir;
}

// Only the server's silence timer, a few real seconds, can tell a killed player from a quiet one;
// how long it takes on an idle machine is bench_rejoin's figure, not this test's.
TEST_F(RejoinEndToEnd, AKilledHostIsNoticedByTheOthersAndTheMasterRolePasses) {
    Start("killed-host");
    auto host = Client("Host", port, {"--headless", "--seed", "3", "--seconds", "3000"});
    ASSERT_TRUE(WaitFor([&] { return JoinedAs("Host") != 0; }, 20s)) << "logs in " << dir;
    bs::net::RoomClient other(bs::net::EnetTransport::Connect("127.0.0.1", static_cast<uint16_t>(port)));
    other.Connect("brickstorm-0.1", "Other");
    other.JoinRoom("r");
    bool away = false;
    auto pump = [&] {
        other.Service();
        while (auto ev = other.NextEvent()) away = away || std::holds_alternative<bs::net::event::PlayerAway>(*ev);
    };
    ASSERT_TRUE(WaitFor([&] { return pump(), other.Players().size() == 2; }, 10s)) << "logs in " << dir;
    host.reset();  // killed: no goodbye
    ASSERT_TRUE(WaitFor([&] { return pump(), away; }, 15s)) << "logs in " << dir;
    EXPECT_TRUE(other.IsMasterClient()) << "the master role passed on at once";
}

}  // namespace
