// Places in a full room, on the real room server process over UDP: a headless player with three
// companion bots fills a room; another bot is turned away, a second person comes in instead of
// the newest bot, which stops, and the match goes on for the person. A room of four people turns
// away a fifth and a bot alike. When the person goes, the bot that made way comes back.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "ServerAndLogs.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RoomClient.h"

namespace fs = std::filesystem;

namespace {

// Members of the room as the server's log tells it: every join less every leave.
int MembersOf(const fs::path& serverLog, const std::string& room) {
    // The marker closes the quote after the room name, so a room whose name merely begins with
    // this one does not match. Lines() cuts each line to start at the marker, which lets the word
    // right after it decide: "joined" adds one, "left" takes one away, and other events of the
    // room count for nothing. Four joins, a leave and a fifth join give 5 - 1 = 4.
    const std::string in = " in '" + room + "') ";
    int members = 0;
    for (const std::string& line : Lines(serverLog, in)) {
        if (line.rfind(in + "joined", 0) == 0) ++members;
        if (line.rfind(in + "left", 0) == 0) --members;
    }
    return members;
}

// The client (its log name) that wrote a line containing `text`; "" when none did.
std::string Writer(const fs::path& log, const std::string& text) {
    // Reads the log from the top and answers with the second bracketed field of the first match.
    // In "[t] [bot2] [info] x" the first "] [" is at 2, so the name starts at 5, the next "]" is
    // at 9, and substr(5, 4) gives "bot2". A matching line without such fields is passed over and
    // the search goes on.
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(text) == std::string::npos) continue;
        const size_t a = line.find("] [");
        const size_t b = line.find(']', a + 3);
        if (a != std::string::npos && b != std::string::npos) return line.substr(a + 3, b - a - 3);
    }
    return "";
}

TEST(SeatEndToEnd, APersonTakesTheNewestBotsPlaceWhichStopsAndTheMatchGoesOnForThePerson) {
    const std::string bin = BRICKSTORM_BIN_DIR;
    const fs::path dir = fs::temp_directory_path() / ("brickstorm-seats-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::unique_ptr<Process> server;
    const int port = StartServer(bin, dir / "server.log", server);
    ASSERT_NE(port, 0) << "logs in " << dir;
    auto client = [&](const std::string& name, std::vector<std::string> flags) {
        flags.insert(flags.begin(), {"--time-scale", "40"});
        return std::make_unique<Process>(ClientCommand(bin, port, "seats", "", dir / name, flags),
                                         dir / (name + ".log"));
    };

    auto host = client("host", {"--headless", "--bots", "3", "--bot-profiles", (dir / "bots").string(),
                                "--nickname", "Host", "--seed", "3", "--seconds", "3000"});
    ASSERT_TRUE(WaitFor([&] { return Lines(dir / "host.log", "joined room \"seats\"").size() == 4; },
                        std::chrono::seconds(20)))
        << "logs in " << dir;
    // The newest bot: the one of the highest player number.
    std::string newest;
    int newestActor = 0;
    for (int actor = 1; actor <= 4; ++actor) {
        const std::string who =
            Writer(dir / "host.log", "joined room \"seats\" as player " + std::to_string(actor));
        if (who.rfind("bot", 0) == 0) newest = who, newestActor = actor;
    }
    ASSERT_FALSE(newest.empty()) << "logs in " << dir;

    // A bot finds the room full.
    auto bot = client("bot", {"--bot", "--nickname", "Bot 9", "--seed", "9", "--seconds", "3000"});
    ASSERT_TRUE(WaitFor([&] { return !Lines(dir / "bot.log", "could not join room").empty(); },
                        std::chrono::seconds(20)))
        << "logs in " << dir;
    EXPECT_EQ(Lines(dir / "bot.log", "could not join room")[0],
              "could not join room \"seats\": the room is full; trying again in 0.5 s");
    EXPECT_EQ(MembersOf(dir / "server.log", "seats"), 4) << "logs in " << dir;

    // A person comes in instead of the newest bot, and plays on to the end of a disaster.
    auto person = client("person", {"--headless", "--nickname", "Second", "--seed", "7", "--stages", "1",
                                    "--seconds", "3000"});
    const std::string gaveUp =
        "gave the place up: a player joined the full room 'seats' and took this bot's place; this bot stops";
    ASSERT_TRUE(WaitFor(
        [&] {
            return !Lines(dir / "person.log", "joined room \"seats\" as player 5").empty() &&
                   !Lines(dir / "host.log", gaveUp).empty();
        },
        std::chrono::seconds(20)))
        << "logs in " << dir;
    EXPECT_EQ(Writer(dir / "host.log", gaveUp), newest) << "logs in " << dir;
    EXPECT_EQ(MembersOf(dir / "server.log", "seats"), 4) << "logs in " << dir;
    // The bot's client hangs up by itself: its session is over.
    const std::vector<std::string> gave = Lines(dir / "server.log", "peer ");
    std::string botPeer;
    for (const std::string& line : gave)
        if (line.find("(actor " + std::to_string(newestActor) + " in 'seats') gives its place up") !=
            std::string::npos)
            botPeer = line.substr(0, line.find(" ("));
    ASSERT_FALSE(botPeer.empty()) << "logs in " << dir;
    EXPECT_TRUE(WaitFor([&] { return !Lines(dir / "server.log", botPeer + " disconnected").empty(); },
                        std::chrono::seconds(10)))
        << "logs in " << dir;
    EXPECT_TRUE(Lines(dir / "server.log", "refused: not in a room").empty())
        << "what the bot had on its way for the room is no fault of its own; logs in " << dir;
    bot.reset();  // the waiting outsider goes: the next free place is the host's bot's to take
    int status = 0;
    ASSERT_TRUE(person->Wait(std::chrono::seconds(120), status))
        << "the person's match stalled; logs in " << dir;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Lines(dir / "host.log", "gave the place up").size(), 1u)
        << "one bot made way, the others play on";
    EXPECT_TRUE(host->Running()) << "the host and its other bots play on; logs in " << dir;
    // The person saw the disaster end and got a body again at the next preparation.
    const std::vector<std::string> seen = Lines(dir / "person.log", "] [brickstorm] [info] ");
    auto at = [&](const std::string& text) {
        for (size_t i = 0; i < seen.size(); ++i)
            if (seen[i].find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(at("dialog: Survivors / "), 0) << "logs in " << dir;
    bool respawned = false;
    for (size_t i = static_cast<size_t>(at("dialog: Survivors / ")); i < seen.size(); ++i)
        respawned = respawned || seen[i].find("Preparing player: ") != std::string::npos;
    EXPECT_TRUE(respawned) << "logs in " << dir;

    // The person has gone: the bot that made way comes back to the free place.
    EXPECT_TRUE(WaitFor(
        [&] {
            return !Lines(dir / "host.log", "a place in room \"seats\" is free again; a bot comes back").empty() &&
                   MembersOf(dir / "server.log", "seats") == 4;
        },
        std::chrono::seconds(20)))
        << "logs in " << dir;

    host.reset();
    server.reset();
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(dir, ec);
}

TEST(SeatEndToEnd, ARoomOfFourPeopleTurnsAwayAFifthAndABot) {
    const fs::path dir = fs::temp_directory_path() / ("brickstorm-people-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::unique_ptr<Process> server;
    const int port = StartServer(BRICKSTORM_BIN_DIR, dir / "server.log", server);
    ASSERT_NE(port, 0) << "logs in " << dir;

    std::vector<std::unique_ptr<bs::net::RoomClient>> clients;
    std::vector<bs::net::RoomEvent> last;
    auto join = [&](const std::string& nickname, bool bot) {
        auto c = std::make_unique<bs::net::RoomClient>(
            bs::net::EnetTransport::Connect("127.0.0.1", static_cast<uint16_t>(port)));
        c->SetBot(bot);
        c->Connect("people", nickname);
        bs::proto::RoomOptions four;
        four.maxPlayers = 4;
        c->JoinOrCreateRoom("people", four);
        clients.push_back(std::move(c));
        bs::net::RoomClient& joining = *clients.back();
        last.clear();
        return WaitFor(
            [&] {
                for (auto& each : clients) {
                    each->Service();
                    while (auto ev = each->NextEvent())
                        if (each.get() == &joining) last.push_back(std::move(*ev));
                }
                for (const auto& ev : last)
                    if (std::holds_alternative<bs::proto::RequestFailed>(ev)) return true;
                // In, and seen by everyone in the room.
                return joining.InRoom() && std::all_of(clients.begin(), clients.end(), [&](const auto& each) {
                           return !each->InRoom() || each->Players().size() == joining.Players().size();
                       });
            },
            std::chrono::seconds(10));
    };
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(join("p" + std::to_string(i), false));
    ASSERT_EQ(clients[0]->Players().size(), 4u);
    for (bool bot : {false, true}) {
        SCOPED_TRACE(bot ? "a bot" : "a fifth person");
        ASSERT_TRUE(join(bot ? "b" : "p5", bot));
        EXPECT_FALSE(clients.back()->InRoom());
        ASSERT_FALSE(last.empty());
        const auto* failed = std::get_if<bs::proto::RequestFailed>(&last.back());
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(failed->reason, bs::proto::FailReason::Full);
        EXPECT_EQ(clients[0]->Players().size(), 4u);
    }
    EXPECT_EQ(MembersOf(dir / "server.log", "people"), 4) << "logs in " << dir;
    clients.clear();
    server.reset();
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(dir, ec);
}

}  // namespace
