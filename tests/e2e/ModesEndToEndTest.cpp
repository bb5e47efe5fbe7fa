// Each game mode of its own, played by the real room server process and real
// headless clients over UDP on 127.0.0.1 at a high time scale, judged from
// what the clients' logs say they showed.

#include <gtest/gtest.h>

#include <algorithm>

#include "ServerAndLogs.h"

namespace fs = std::filesystem;

namespace {

// A room of headless clients of one mode; the first client creates the room.
class ModeRun {
public:
    // length: the flags that end the run (--seconds N, --stages N).
    ModeRun(const std::string& mode, int clients, const std::string& timeScale,
            const std::vector<std::string>& length)
        : dir_(fs::temp_directory_path() / ("brickstorm-e2e-modes-" + std::to_string(getpid()))) {
        fs::create_directories(dir_);
        const std::string bin = BRICKSTORM_BIN_DIR;
        const int port = StartServer(bin, dir_ / "server.log", server_);
        EXPECT_NE(port, 0) << "the server did not start; logs in " << dir_;
        for (int i = 1; i <= clients; ++i) {
            const std::string n = std::to_string(i);
            std::vector<std::string> flags = {"--headless", "--mode", mode, "--time-scale",
                                              timeScale,    "--seed", n};
            flags.insert(flags.end(), length.begin(), length.end());
            clients_.push_back(std::make_unique<Process>(
                ClientCommand(bin, port, "modes", "Tester" + n, dir_ / ("profile" + n), flags), Log(i)));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    ~ModeRun() {
        std::error_code ec;
        if (!::testing::Test::HasFailure()) fs::remove_all(dir_, ec);
    }
    // Waits for every client to end by itself, with a clean exit.
    void Finish() {
        for (auto& c : clients_) {
            int status = 0;
            ASSERT_TRUE(c->Wait(std::chrono::seconds(120), status))
                << "a client did not finish; logs in " << dir_;
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "logs in " << dir_;
        }
    }
    fs::path Log(int client) const { return dir_ / ("client" + std::to_string(client) + ".log"); }
    size_t Seen(int client, const std::string& marker) const { return Lines(Log(client), marker).size(); }
    const fs::path& Dir() const { return dir_; }
    int Clients() const { return static_cast<int>(clients_.size()); }

private:
    fs::path dir_;
    std::unique_ptr<Process> server_;
    std::vector<std::unique_ptr<Process>> clients_;
};

TEST(ModesEndToEnd, AProtectorRoomChainsDisastersWithoutASurvivorsListAndStopsAfterItsStages) {
    // Two disasters ended stop each client, long before its game time runs out. At this time
    // scale a frame is half a second of game time, so the match's clocks keep their pace.
    ModeRun run("Protector", 2, "30", {"--stages", "2", "--seconds", "1500"});
    run.Finish();
    for (int i = 1; i <= run.Clients(); ++i) {
        SCOPED_TRACE("client " + std::to_string(i) + "; logs in " + run.Dir().string());
        // A lost cube (the black hole swallows it, bolts strike it) starts the match over once.
        const size_t lost = run.Seen(i, "banner: The cube was lost");
        EXPECT_EQ(lost, run.Seen(i, "dialog: Info / Object was destroyed..."));
        EXPECT_EQ(run.Seen(i, "banner: Protect the cube"), 1 + lost);
        EXPECT_EQ(run.Seen(i, "banner: The cube held") + lost, 2u) << "every end said, two of them";
        EXPECT_GE(run.Seen(i, "dialog: Next Disaster /"), 2u) << "a disaster ended and the next one came";
        EXPECT_GE(run.Seen(i, "banner: Triggering new disaster"), 1u);
        EXPECT_EQ(run.Seen(i, "dialog: Survivors"), 0u);
        const std::vector<std::string> stopped = Lines(run.Log(i), "stopped after ");
        ASSERT_EQ(stopped.size(), 1u);
        EXPECT_LT(std::stod(stopped[0].substr(std::string("stopped after ").size())), 1400.0)
            << "the stages, not the time, ended the run";
    }
}

TEST(ModesEndToEnd, APropHuntRoomSplitsIntoPropsAndHuntersAndThePropsOutlastTheClock) {
    // The hunt starts by itself 30 s after the second player, counts 15 s down and lasts 180 s;
    // 5 s after the result everyone is back, and 15 s later the second round is drawn.
    ModeRun run("Prop Hunt", 3, "30", {"--seconds", "300"});
    run.Finish();
    size_t props = 0, hunters = 0;
    for (int i = 1; i <= run.Clients(); ++i) {
        SCOPED_TRACE("client " + std::to_string(i) + "; logs in " + run.Dir().string());
        props += run.Seen(i, "banner: You are a Prop");
        hunters += run.Seen(i, "banner: You are a Hunter");
        EXPECT_EQ(run.Seen(i, "banner: Props Won"), 1u);
        EXPECT_EQ(run.Seen(i, "banner: Hunters Won"), 0u);
        EXPECT_EQ(run.Seen(i, "dialog: Next Disaster"), 0u) << "no disaster in a prop hunt";
        EXPECT_EQ(run.Seen(i, "banner: Next hunt in 15 seconds"), 1u);
    }
    EXPECT_EQ(props, 2u) << "a room of three has one prop a round; logs in " << run.Dir();
    EXPECT_EQ(hunters, 4u) << "and two hunters; logs in " << run.Dir();
}

}  // namespace
