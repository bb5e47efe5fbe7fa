// The room server killed and started again under two headless players who went straight to a
// room: both notice, try again on their reconnect watch's real-seconds timer, and are back in
// their room once it returns. How soon the watch tries is FrontDoorTest's to check, on the
// game's clock.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "ServerAndLogs.h"

namespace fs = std::filesystem;

namespace {

TEST(ServerRestart, HeadlessPlayersRejoinTheirRoomWhenTheServerReturns) {
    const std::string bin = BRICKSTORM_BIN_DIR;
    fs::path dir = fs::temp_directory_path() / ("brickstorm-restart-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::unique_ptr<Process> server;
    // One loop: the server comes back on the port it had, and only that one is sure to be free.
    const int port = StartServer(bin, dir / "server1.log", server, {"--threads", "1"});
    ASSERT_NE(port, 0) << "logs in " << dir;

    std::vector<std::unique_ptr<Process>> clients;
    for (int i = 1; i <= 2; ++i) {
        const std::string n = std::to_string(i);
        clients.push_back(
            std::make_unique<Process>(ClientCommand(bin, port, "back", "Back" + n, dir / ("profile" + n),
                                                    {"--headless", "--seconds", "120", "--seed", n}),
                                      dir / ("client" + n + ".log")));
    }
    auto joined = [&](size_t times) {
        return [&, times] {
            for (int i = 1; i <= 2; ++i) {
                if (Lines(dir / ("client" + std::to_string(i) + ".log"), "joined room \"back\"").size() <
                    times)
                    return false;
            }
            return true;
        };
    };
    ASSERT_TRUE(WaitFor(joined(1), std::chrono::seconds(15))) << "logs in " << dir;

    server.reset();  // killed: no goodbye reaches anyone
    std::this_thread::sleep_for(std::chrono::seconds(1));
    server = std::make_unique<Process>(
        std::vector<std::string>{bin + "/brickstorm-server", "--bind", "127.0.0.1", "--port",
                                 std::to_string(port), "--threads", "1", "--log-level", "info"},
        dir / "server2.log");
    ASSERT_TRUE(WaitFor([&] { return !Lines(dir / "server2.log", "listening on").empty(); },
                        std::chrono::seconds(10)));
    ASSERT_TRUE(WaitFor(joined(2), std::chrono::seconds(30))) << "logs in " << dir;
    for (int i = 1; i <= 2; ++i) {
        EXPECT_FALSE(Lines(dir / ("client" + std::to_string(i) + ".log"), "connecting to the room server again")
                         .empty())
            << "client " << i << " came back on its reconnect watch; logs in " << dir;
    }
    for (auto& c : clients) EXPECT_TRUE(c->Running()) << "a client gave up; logs in " << dir;

    clients.clear();
    server.reset();
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(dir, ec);
}

}  // namespace
