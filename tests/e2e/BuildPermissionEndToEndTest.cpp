// Who may switch building off, on the real room server process over UDP: a headless host and a
// bot play while a hostile member of our protocol keeps sending the switch to everyone, and a
// player joins during a build phase. The bot goes on placing blocks after both, and the only
// switches anyone sends are the master's.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ServerAndLogs.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RoomClient.h"

namespace fs = std::filesystem;
namespace ev = bs::net::event;

namespace {

// Runs a server, a headless host and a bot as separate processes, while a further room member
// lives inside the test itself and serves as both observer and sender of forbidden calls.
// Everything happens in the predicate of one long wait: each poll services that member, drains its
// events into the captured locals, starts the joiner once building is on, and sends the next
// calls. The wait ends when enough blocks were placed after the joiner entered; the client logs
// then show whether the calls were refused.
TEST(BuildPermissionEndToEnd, AJoinerDuringABuildPhaseAndAMemberSwitchingBuildingOffStopNobodyBuilding) {
    const std::string bin = BRICKSTORM_BIN_DIR;
    const fs::path dir = fs::temp_directory_path() / ("brickstorm-build-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::unique_ptr<Process> server;
    const int port = StartServer(bin, dir / "server.log", server);
    ASSERT_NE(port, 0) << "logs in " << dir;
    auto client = [&](const std::string& name, std::vector<std::string> flags) {
        flags.insert(flags.begin(), {"--time-scale", "20", "--seconds", "1200"});
        return std::make_unique<Process>(ClientCommand(bin, port, "build", name, dir / name, flags),
                                         dir / (name + ".log"));
    };
    auto host = client("Host", {"--headless", "--seed", "3"});
    // The others start only once the host is in the room, so that neither of them can get there
    // first and become its master.
    ASSERT_TRUE(WaitFor([&] { return !Lines(dir / "Host.log", "joined room \"build\"").empty(); },
                        std::chrono::seconds(20)))
        << "logs in " << dir;
    auto bot = client("Robin", {"--bot", "--seed", "4"});

    bs::net::RoomClient mallory(bs::net::EnetTransport::Connect("127.0.0.1", static_cast<uint16_t>(port)));
    mallory.Connect("brickstorm-0.1", "Mallory");
    mallory.JoinRoom("build");

    std::unique_ptr<Process> joiner;
    // Zero means not known yet; sending and block counting both wait for a nonzero value.
    int driver = 0, botActor = 0, joinerActor = 0;
    bool building = false;
    bool joinedWhileBuilding = false;
    int blocksAfterBoth = 0;
    std::vector<std::string> switchesByOthers;
    auto nextAttack = std::chrono::steady_clock::now();
    const bool played = WaitFor(
        [&] {
            mallory.Service();
            // Looked up in the player list on each poll, so the bot is found whether it entered
            // before or after this member.
            for (const bs::net::Player& p : mallory.Players())
                if (p.nickname == "Robin") botActor = p.actor;
            while (auto e = mallory.NextEvent()) {
                if (auto* p = std::get_if<ev::PlayerEntered>(&*e)) {
                    if (p->player.nickname == "Joiner") {
                        joinerActor = p->player.actor;
                        // Taken when the entry event is handled, not when the process is launched,
                        // since the phase may change while the joiner starts up.
                        joinedWhileBuilding = building;
                    }
                } else if (auto* c = std::get_if<bs::proto::RemoteCallEvent>(&*e)) {
                    if (c->method == "SetStage") driver = c->viewId;
                    if (c->method != "SetCanBuildRPC") continue;
                    // Only the master's calls may change the tracked phase; this member's own
                    // would otherwise turn it off.
                    if (c->sender != mallory.MasterActor()) {
                        switchesByOthers.push_back("actor " + std::to_string(c->sender));
                        continue;
                    }
                    building = !c->args.empty() && c->args[0] == bs::proto::Value(true);
                } else if (auto* o = std::get_if<bs::proto::ObjectCreated>(&*e)) {
                    if (joinerActor != 0 && o->creator == botActor && o->spawn.templateName.rfind("prop_", 0) == 0)
                        ++blocksAfterBoth;
                }
            }
            // Building on for the first time: a player comes in.
            if (building && !joiner) joiner = client("Joiner", {"--headless", "--seed", "5"});
            // The attack, five times a second, from the first call of the driver on.
            if (driver != 0 && mallory.InRoom() && std::chrono::steady_clock::now() >= nextAttack) {
                // Advances from the planned time, not from now. If the driver becomes known 10
                // seconds in, 50 rounds are due and go out one per poll until the schedule catches
                // up.
                nextAttack += std::chrono::milliseconds(200);
                for (const char* call : {"SetCanBuildRPC", "SetCanSpawnPropRPC"})
                    mallory.SendRemoteCall(driver, call, bs::proto::Target::AllBuffered, {false});
                mallory.Service();
            }
            return blocksAfterBoth >= 3;
        },
        std::chrono::seconds(90));
    EXPECT_TRUE(played) << blocksAfterBoth << " blocks placed by the bot after the joiner came; logs in " << dir;
    EXPECT_TRUE(joinedWhileBuilding) << "logs in " << dir;
    // The streamed message is evaluated only on failure, so front() is never called on an empty
    // list.
    EXPECT_TRUE(switchesByOthers.empty()) << switchesByOthers.front() << " switched building; logs in " << dir;
    const std::string refused = "refused SetCanBuildRPC from actor " + std::to_string(mallory.LocalActor());
    // A refusal in each log proves the calls arrived, so continued building cannot be explained by
    // lost messages.
    for (const char* honest : {"Host", "Robin", "Joiner"})
        EXPECT_FALSE(Lines(dir / (std::string(honest) + ".log"), refused).empty()) << honest << "; logs in " << dir;

    joiner.reset();
    bot.reset();
    host.reset();
    server.reset();
    std::error_code ec;
    // After a failure the folder stays, because the messages above point to its logs.
    if (!HasFailure()) fs::remove_all(dir, ec);
}

}  // namespace
