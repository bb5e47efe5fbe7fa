// A host change on the real room server process over UDP: the host's process ends, the two
// other headless players reload the match, and a member who joins afterwards is given only what
// the reloaded scenes created: one body for each player, none of the old scene's.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ServerAndLogs.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RoomClient.h"

namespace fs = std::filesystem;

namespace {

// Runs three headless clients, one after another, against one server, then joins a fourth client,
// Dee, inside the test itself. The clients are followed through their log files, while Dee reads
// the server's events directly and keeps a map of which creator still has which objects. The order
// matters: each client is seen in the room before the next starts, and Dee connects only after
// both remaining clients have shown that the host left. Every wait is bounded, so a stuck process
// fails the test.
TEST(HostChangeEndToEnd, AJoinerAfterTheHostLeftIsGivenNoObjectOfTheOldScene) {
    const std::string bin = BRICKSTORM_BIN_DIR;
    const fs::path dir = fs::temp_directory_path() / ("brickstorm-hostleft-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::unique_ptr<Process> server;
    const int port = StartServer(bin, dir / "server.log", server);
    ASSERT_NE(port, 0) << "logs in " << dir;
    auto client = [&](const std::string& name, const std::string& seconds) {
        return std::make_unique<Process>(
            ClientCommand(bin, port, "hostleft", name, dir / name,
                          {"--headless", "--time-scale", "20", "--seconds", seconds}),
            dir / (name + ".log"));
    };
    auto joined = [&](const std::string& name) {
        return WaitFor([&] { return !Lines(dir / (name + ".log"), "joined room \"hostleft\"").empty(); },
                       std::chrono::seconds(20));
    };
    // Game seconds divided by the time scale give real time: 100 / 20 is about 5 s for Ann, 2000 /
    // 20 about 100 s for Bob and Cid, who thus outlast the checks.
    auto host = client("Ann", "100");
    ASSERT_TRUE(joined("Ann")) << "logs in " << dir;
    auto bob = client("Bob", "2000");
    ASSERT_TRUE(joined("Bob")) << "logs in " << dir;
    auto cid = client("Cid", "2000");
    ASSERT_TRUE(joined("Cid")) << "logs in " << dir;

    // Ann's run ends; the others reload the match under the new host.
    for (const char* name : {"Bob", "Cid"})
        ASSERT_TRUE(WaitFor([&] { return !Lines(dir / (std::string(name) + ".log"), "dialog: Info / Host left").empty(); },
                            std::chrono::seconds(30)))
            << name << "; logs in " << dir;
    // Half a second is about 10 s of game time at scale 20, room for the reloaded scenes to create
    // their bodies before Dee joins.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    bs::net::RoomClient dee(bs::net::EnetTransport::Connect("127.0.0.1", static_cast<uint16_t>(port)));
    dee.Connect("brickstorm-0.1", "Dee");
    dee.JoinRoom("hostleft");
    std::map<int, std::map<int, std::string>> live;  // by creator: view id, template
    // Dee listens for at least a second even when in the room sooner, so that creations and
    // destructions arriving after the join are counted too.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    const bool in = WaitFor(
        [&] {
            dee.Service();
            while (auto e = dee.NextEvent()) {
                if (auto* o = std::get_if<bs::proto::ObjectCreated>(&*e))
                    live[o->creator][o->spawn.viewId] = o->spawn.templateName;
                // The erase runs over every creator's map, because the view id alone says what is
                // gone; erasing an absent id does nothing.
                if (auto* d = std::get_if<bs::proto::ObjectDestroyed>(&*e))
                    for (auto& [creator, objects] : live) objects.erase(d->viewId);
            }
            return dee.InRoom() && std::chrono::steady_clock::now() >= end;
        },
        std::chrono::seconds(10));
    ASSERT_TRUE(in) << "logs in " << dir;
    // Bob, Cid and Dee; Ann must no longer be listed.
    ASSERT_EQ(dee.Players().size(), 3u) << "logs in " << dir;
    for (const bs::net::Player& p : dee.Players()) {
        if (p.isLocal) continue;
        SCOPED_TRACE(p.nickname.value_or("?"));
        std::string objects;
        // Indexing gives a player without objects an empty map, so a missing body fails the size
        // check below with 0.
        for (const auto& [viewId, name] : live[p.actor]) objects += name + " #" + std::to_string(viewId) + " ";
        EXPECT_EQ(live[p.actor].size(), 1u) << objects << "; one body, none of the old scene; logs in " << dir;
    }

    cid.reset();
    bob.reset();
    host.reset();
    server.reset();
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(dir, ec);
}

}  // namespace
