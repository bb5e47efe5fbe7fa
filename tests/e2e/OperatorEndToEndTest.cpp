// The room server as its operator meets it, on the real process over UDP and HTTP: a scrape of
// /metrics during a match shows the match's room and players, and SIGTERM drains the server:
// /healthz says so, the players see "This server restarts soon", nobody new gets in, and the
// server exits 0 once the players have left. Its flags come from a file as well, and its log
// can be JSON lines.

#include <gtest/gtest.h>

#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "ServerAndLogs.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RoomClient.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Drives the server process from outside, through signals, its HTTP endpoint, its log and its
// clients. One fixture starts a server for each test, reads both of its ports from the log and
// offers helpers that start a match or try a join; the tests then poll until the expected state
// shows. The configuration tests need no match, so they run the server to its end and judge its
// exit status and output. Waits are bounded throughout, and a failed HTTP request counts as status
// 0, so polling simply goes on.
struct Reply {
    int status = 0;  // 0: no answer
    std::string body;
};

Reply Get(int port, const std::string& path) {
    httplib::Client http("127.0.0.1", port);
    http.set_connection_timeout(2);
    http.set_read_timeout(2);
    auto res = http.Get(path.c_str());
    if (!res) return {};
    return {res->status, res->body};
}

// The value of one sample of the text exposition ("name{labels}"), -1 when it is missing.
double Sample(const std::string& text, const std::string& series) {
    // The newline and the space anchor a whole series name at the start of a line, so a longer
    // name or a comment line does not match. For "\nbrickstorm_draining 0" the name has 19
    // characters, and the number starts 19 + 2 = 21 past the match.
    const size_t at = text.find("\n" + series + " ");
    if (at == std::string::npos) return -1;
    return std::stod(text.substr(at + series.size() + 2));
}

// Gives each test a fresh server with one loop, which is why the tests read only the loop="0"
// series. SetUp must finish before port and metricsPort mean anything; until then they are 0.
class OperatorEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep parallel runs and neighbouring tests out of each
        // other's logs.
        dir = fs::temp_directory_path() / ("brickstorm-operator-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // Port 0 lets the system choose free ports for both the game and the metrics, so the real
        // numbers have to come from the log.
        std::vector<std::string> argv{bin + "/brickstorm-server",
                                      "--bind",
                                      "127.0.0.1",
                                      "--port",
                                      "0",
                                      "--threads",
                                      "1",
                                      "--metrics",
                                      "127.0.0.1:0",
                                      "--log-level",
                                      "info"};
        // A derived fixture must fill flags before this runs; later changes do not reach the
        // server.
        argv.insert(argv.end(), flags.begin(), flags.end());
        server = std::make_unique<Process>(argv, dir / "server.log");
        const std::regex listening("listening on [0-9.]+:([0-9]+)");
        const std::regex metrics("metrics on [0-9.]+:([0-9]+)");
        ASSERT_TRUE(WaitFor(
            [&] {
                std::ifstream in(dir / "server.log");
                const std::string text((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
                std::smatch a, b;
                // Both lines must be there before either port is taken, since a poll may catch the
                // log half written.
                if (!std::regex_search(text, a, listening) || !std::regex_search(text, b, metrics))
                    return false;
                port = std::stoi(a[1]);
                metricsPort = std::stoi(b[1]);
                return true;
            },
            10s));
    }

    void TearDown() override {
        // The clients go before their server, and the directory last, kept when the test failed so
        // its logs can be read.
        joiner.reset();
        players.clear();
        server.reset();
        std::error_code ec;
        if (!HasFailure()) fs::remove_all(dir, ec);
    }

    // Two headless players in room "ops" for `seconds` of game time at four times normal speed.
    void StartMatch(int seconds) {
        for (int i = 1; i <= 2; ++i) {
            const std::string n = std::to_string(i);
            players.push_back(std::make_unique<Process>(
                ClientCommand(
                    bin, port, "ops", "Op" + n, dir / ("profile" + n),
                    {"--headless", "--time-scale", "4", "--seconds", std::to_string(seconds), "--seed", n}),
                PlayerLog(i)));
        }
        // Returns once both are in the room; the match then lasts about seconds / 4 of real time
        // from each player's start.
        ASSERT_TRUE(WaitFor([&] { return SeenByBoth("joined room \"ops\""); }, 20s)) << "logs in " << dir;
    }

    // Why a client of the players' game version was refused the room ("" when it got in; with
    // `create`, a room of that name is made when there is none).
    std::string JoinRefusal(const std::string& nickname, const std::string& room, bool create = false) {
        // Held in the fixture rather than locally, so a client that got in still occupies its room
        // after the return. A second call replaces it.
        joiner = std::make_unique<bs::net::RoomClient>(
            bs::net::EnetTransport::Connect("127.0.0.1", static_cast<uint16_t>(port)));
        joiner->Connect("brickstorm-0.1", nickname);
        std::string refusal;
        EXPECT_TRUE(WaitFor(
            [&] {
                joiner->Service();
                while (auto e = joiner->NextEvent()) {
                    // The room is asked for only when the server's Welcome arrives; other events
                    // pass through the empty branch to the refusal check below.
                    if (!std::holds_alternative<bs::proto::Welcome>(*e)) {
                    } else if (create) {
                        joiner->JoinOrCreateRoom(room, {});
                    } else {
                        joiner->JoinRoom(room);
                    }
                    if (auto* failed = std::get_if<bs::proto::RequestFailed>(&*e)) refusal = failed->text;
                }
                return !refusal.empty() || joiner->InRoom();
            },
            10s));
        // Also empty when the wait ran out, but then the expectation above has already failed the
        // test.
        return refusal;
    }

    fs::path PlayerLog(int i) const { return dir / ("player" + std::to_string(i) + ".log"); }
    bool SeenByBoth(const std::string& text) const {
        return !Lines(PlayerLog(1), text).empty() && !Lines(PlayerLog(2), text).empty();
    }

    const std::string bin = BRICKSTORM_BIN_DIR;
    fs::path dir;
    std::unique_ptr<Process> server;
    std::vector<std::unique_ptr<Process>> players;
    std::unique_ptr<bs::net::RoomClient> joiner;
    std::vector<std::string> flags;  // the server's, beside the fixture's own
    int port = 0;
    int metricsPort = 0;
};

TEST_F(OperatorEndToEnd, AScrapeDuringAMatchShowsItsRoomAndPlayers) {
    ASSERT_EQ(Get(metricsPort, "/healthz").status, 200);
    StartMatch(40);
    std::string text;
    // The players come in one by one, so the scrape is repeated until the counts fit. text keeps
    // the last scrape, and the checks below judge that one snapshot.
    ASSERT_TRUE(WaitFor(
        [&] {
            text = Get(metricsPort, "/metrics").body;
            return Sample(text, "brickstorm_rooms{loop=\"0\"}") == 1 &&
                   Sample(text, "brickstorm_players{loop=\"0\"}") == 2;
        },
        10s))
        << text;
    EXPECT_EQ(Sample(text, "brickstorm_connections{loop=\"0\"}"), 2);
    EXPECT_GT(Sample(text, "brickstorm_messages_received_total{loop=\"0\"}"), 0);
    EXPECT_GT(Sample(text, "brickstorm_bytes_sent_total{loop=\"0\"}"), 0);
    EXPECT_GT(Sample(text, "brickstorm_replay_bytes{loop=\"0\"}"), 0);  // the match's buffered calls
    EXPECT_GT(Sample(text, "brickstorm_tick_seconds_count{loop=\"0\"}"), 0);
    // Histogram buckets are cumulative, so the +Inf bucket must equal the count.
    EXPECT_EQ(Sample(text, "brickstorm_tick_seconds_bucket{loop=\"0\",le=\"+Inf\"}"),
              Sample(text, "brickstorm_tick_seconds_count{loop=\"0\"}"));
    EXPECT_EQ(Sample(text, "brickstorm_draining"), 0);
    EXPECT_EQ(Get(metricsPort, "/nothing").status, 404);

    // What the server turns away is counted under its reason.
    const std::string series = "brickstorm_refused_total{loop=\"0\",reason=\"room_not_found\"}";
    // 0 and not -1: the series is exported before the first refusal happens.
    EXPECT_EQ(Sample(text, series), 0);
    EXPECT_EQ(JoinRefusal("Stray", "nowhere"), "no room of that name");
    EXPECT_TRUE(WaitFor([&] { return Sample(Get(metricsPort, "/metrics").body, series) == 1; }, 5s));
}

TEST_F(OperatorEndToEnd, ADrainWithARoomPlayingEndsOnceItsPlayersLeaveWithExitZero) {
    StartMatch(36);  // about 9 s of real time
    kill(server->Pid(), SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return Get(metricsPort, "/healthz").status == 503; }, 5s));
    EXPECT_EQ(Sample(Get(metricsPort, "/metrics").body, "brickstorm_draining"), 1);
    ASSERT_TRUE(WaitFor([&] { return SeenByBoth("banner: This server restarts soon"); }, 5s))
        << "logs in " << dir;

    // Nobody new gets into the draining server's room.
    const std::string refusal = JoinRefusal("Late", "ops");
    EXPECT_EQ(refusal, "This server restarts soon");

    int status = -1;
    // Checked after the refused join, while the match should still be running: a drain must wait
    // for its players.
    EXPECT_TRUE(server->Running()) << "the server left before its players";
    ASSERT_TRUE(server->Wait(30s, status)) << "the drain never ended; logs in " << dir;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(Lines(dir / "server.log", "drained: every room is empty").empty());
}

TEST_F(OperatorEndToEnd, ASecondSigtermStopsADrainAtOnceWithExitZero) {
    // The holder keeps a room occupied, so the drain cannot end by itself for want of players.
    ASSERT_EQ(JoinRefusal("Holder", "held", true), "");
    kill(server->Pid(), SIGTERM);
    // The second signal waits until the first has shown its effect. Two pending SIGTERMs would
    // merge into one, and the server would only drain.
    ASSERT_TRUE(WaitFor([&] { return Get(metricsPort, "/healthz").status == 503; }, 5s));
    kill(server->Pid(), SIGTERM);
    int status = -1;
    ASSERT_TRUE(server->Wait(10s, status)) << "logs in " << dir;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(Lines(dir / "server.log", "stopping at once").empty());
}

class OperatorDrainLimit : public OperatorEndToEnd {
protected:
    void SetUp() override {
        // Set ahead of the base SetUp, which builds the command line from it.
        flags = {"--drain-seconds", "1"};
        OperatorEndToEnd::SetUp();
    }
};

TEST_F(OperatorDrainLimit, ADrainEndsAfterDrainSecondsWithRoomsStillPlayingWithExitZero) {
    ASSERT_EQ(JoinRefusal("Holder", "held", true), "");
    kill(server->Pid(), SIGTERM);
    int status = -1;
    ASSERT_TRUE(server->Wait(10s, status)) << "logs in " << dir;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The 1 at the end is the holder's room, still occupied when the one second is over.
    EXPECT_FALSE(Lines(dir / "server.log", "drain time over: stopping with rooms still playing: 1").empty());
}

// The server run to its end with these flags: exit status and output.
std::pair<int, std::string> RunServer(const fs::path& dir, const std::vector<std::string>& flags,
                                      bool drainAtOnce = false) {
    std::vector<std::string> argv{std::string(BRICKSTORM_BIN_DIR) + "/brickstorm-server"};
    argv.insert(argv.end(), flags.begin(), flags.end());
    const fs::path out = dir / "run.log";
    Process server(argv, out);
    if (drainAtOnce) {
        // Signalled only once it listens: a SIGTERM before the server has set its handler would
        // kill it by the default action.
        WaitFor([&] { return !Lines(out, "listening on").empty(); }, 10s);
        kill(server.Pid(), SIGTERM);
    }
    int status = -1;
    server.Wait(10s, status);
    std::ifstream in(out);
    // A server killed by a signal gives -1, and so does a status left at its initial -1, whose low
    // seven bits do not read as a normal exit.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
}

TEST(ServerConfiguration, AFileSetsAnyFlagTheCommandLineWinsAndPrintConfigShowsWhatIsInForce) {
    const fs::path dir = fs::temp_directory_path() / ("brickstorm-config-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "server.toml";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // server reads it. threads is 3 here and 2 on the command line, so 2 must win.
    std::ofstream(file) << "threads=3\ndrain-seconds=5\nlog-format=\"json\"\nbind=\"127.0.0.1\"\n";
    auto [status, text] = RunServer(dir, {"--config", file.string(), "--threads", "2", "--print-config"});
    EXPECT_EQ(status, 0) << text;
    // The newlines around each entry demand a whole line. max-rooms is set in neither place, so
    // its line shows that defaults are printed too.
    for (const char* line : {"\nthreads=2\n", "\ndrain-seconds=5\n", "\nlog-format=\"json\"\n",
                             "\nbind=\"127.0.0.1\"\n", "\nmax-rooms=10000\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " not in\n" << text;
    EXPECT_EQ(text.find("print-config"), std::string::npos) << "printing the file would print it again";

    // What it prints reads back as the same configuration.
    std::ofstream(dir / "printed.toml") << text;
    // The whole text is compared, so a setting lost or changed on the way back in fails here.
    EXPECT_EQ(RunServer(dir, {"--config", (dir / "printed.toml").string(), "--print-config"}).second, text);

    // A misspelt setting stops the server with its name; it is not left at its default unnoticed.
    std::ofstream(file) << "treads=3\n";
    std::tie(status, text) = RunServer(dir, {"--config", file.string(), "--port", "0"});
    EXPECT_NE(status, 0);
    EXPECT_NE(text.find("treads"), std::string::npos) << text;
    fs::remove_all(dir);
}

TEST(ServerConfiguration, AJsonLogIsOneObjectALineWithTheLoopOfEachLoopsLines) {
    const fs::path dir = fs::temp_directory_path() / ("brickstorm-jsonlog-" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto [status, text] = RunServer(
        dir, {"--bind", "127.0.0.1", "--port", "0", "--threads", "2", "--log-format", "json"}, true);
    EXPECT_EQ(status, 0) << text;
    std::istringstream lines(text);
    std::set<int> loops;
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        // With exceptions off, a line that is not JSON yields a discarded value, which fails the
        // object check and prints the line.
        const auto json = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(json.is_object()) << line;
        EXPECT_TRUE(json["time"].is_string() && json["level"] == "info" && json["message"].is_string())
            << line;
        // Lines that belong to no loop carry no such key; the set folds repeated ones, so two
        // threads must leave exactly 0 and 1.
        if (json.contains("loop")) loops.insert(json["loop"].get<int>());
    }
    EXPECT_GE(count, 4);  // two loops listening, the drain, the stop
    EXPECT_EQ(loops, (std::set<int>{0, 1}));
    EXPECT_NE(text.find("\"message\":\"listening on 127.0.0.1:"), std::string::npos) << text;
    fs::remove_all(dir);
}

}  // namespace
