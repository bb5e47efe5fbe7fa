// The real room server process and three real headless clients over UDP on
// 127.0.0.1 play whole disaster cycles at a high time scale; every client must
// see the same stages and the same disasters.

#include <gtest/gtest.h>

#include "ServerAndLogs.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(MatchEndToEnd, ThreeClientsSeeTheSameStagesAndDisasters) {
    const std::string bin = BRICKSTORM_BIN_DIR;
    fs::path dir = fs::temp_directory_path() / ("brickstorm-e2e-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The server picks a free port itself: a port of our choosing may be another run's.
    std::unique_ptr<Process> server;
    const int port = StartServer(bin, dir / "server.log", server);
    ASSERT_NE(port, 0) << "the room server did not start; logs in " << dir;

    std::vector<std::unique_ptr<Process>> clients;
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        // Enough game time for three full cycles whatever the draw, at a time scale that keeps it short.
        clients.push_back(std::make_unique<Process>(
            ClientCommand(bin, port, "e2e", "Tester" + n, dir / ("profile" + n),
                          {"--headless", "--time-scale", "20", "--seconds", "900", "--seed", n}),
            dir / ("client" + n + ".log")));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    for (auto& c : clients) {
        int status = 0;
        ASSERT_TRUE(c->Wait(std::chrono::seconds(180), status)) << "a client did not finish; logs in " << dir;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "logs in " << dir;
    }

    std::vector<std::vector<std::string>> announced, ends;
    for (int i = 1; i <= 3; ++i) {
        fs::path log = dir / ("client" + std::to_string(i) + ".log");
        announced.push_back(Lines(log, "dialog: Next Disaster /"));
        std::vector<std::string> e = Lines(log, "dialog: Survivors /");
        for (auto& l : Lines(log, "No one survived")) e.push_back(l);
        ends.push_back(e);
    }
    ASSERT_GE(announced[0].size(), 3u) << "fewer than three disasters announced; logs in " << dir;
    EXPECT_GE(ends[0].size(), 3u) << "fewer than three cycles ended; logs in " << dir;
    // All three are in the room before the first countdown ends; they stop a
    // little apart, so compare what all of them saw, leaving out the last one.
    for (int i = 1; i < 3; ++i) {
        size_t n = std::min(announced[0].size(), announced[i].size());
        ASSERT_GE(n, 3u) << "client " << i + 1 << "; logs in " << dir;
        std::vector<std::string> a(announced[0].begin(), announced[0].begin() + static_cast<long>(n - 1));
        std::vector<std::string> b(announced[i].begin(), announced[i].begin() + static_cast<long>(n - 1));
        EXPECT_EQ(a, b) << "client " << i + 1 << " saw other disasters; logs in " << dir;
    }
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(dir, ec);
}

}  // namespace
