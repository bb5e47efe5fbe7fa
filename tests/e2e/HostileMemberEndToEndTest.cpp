// A hostile member of our protocol against a headless player on the real room server process
// over UDP: what members may not create is refused by the server, and hits from a member with no
// body, no weapon and no reach, or with arguments of the wrong types, count for nothing on the
// player's client.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ServerAndLogs.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RoomClient.h"

namespace fs = std::filesystem;

namespace {

TEST(HostileMemberEndToEnd, CreationsOffTheListAreRefusedAndShotsFromNowhereHurtNobody) {
    const std::string bin = BRICKSTORM_BIN_DIR;
    const fs::path dir = fs::temp_directory_path() / ("brickstorm-hostile-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::unique_ptr<Process> server;
    const int port = StartServer(bin, dir / "server.log", server);
    ASSERT_NE(port, 0) << "logs in " << dir;
    auto host = std::make_unique<Process>(
        ClientCommand(bin, port, "hostile", "Host", dir / "Host",
                      {"--time-scale", "4", "--seconds", "600", "--headless", "--seed", "3"}),
        dir / "Host.log");
    ASSERT_TRUE(WaitFor([&] { return !Lines(dir / "Host.log", "joined room \"hostile\"").empty(); },
                        std::chrono::seconds(20)))
        << "logs in " << dir;

    bs::net::RoomClient mallory(bs::net::EnetTransport::Connect("127.0.0.1", static_cast<uint16_t>(port)));
    mallory.Connect("brickstorm-0.1", "Mallory");
    mallory.JoinRoom("hostile");
    int hostBody = 0, hostActor = 0;
    std::vector<std::string> refusals;
    auto pump = [&] {
        mallory.Service();
        while (auto e = mallory.NextEvent()) {
            if (auto* o = std::get_if<bs::proto::ObjectCreated>(&*e)) {
                if (o->spawn.templateName.rfind("SP2_Character", 0) == 0) {
                    hostBody = o->spawn.viewId;
                    hostActor = o->creator;
                }
            } else if (auto* r = std::get_if<bs::proto::ErrorReply>(&*e)) {
                refusals.push_back(r->text);
            }
        }
    };
    ASSERT_TRUE(WaitFor(
        [&] {
            pump();
            return mallory.InRoom() && hostBody != 0;
        },
        std::chrono::seconds(20)))
        << "logs in " << dir;

    for (const char* notOurs : {"PlayerRig", "Shop", "GameplayMatch"})
        EXPECT_NE(mallory.Instantiate(notOurs, {0, 0, 0}, {0, 0, 0, 1}, 0, {}), 0);
    // A hit with a float for its damage, as no honest build sends it: dropped before it counts.
    mallory.SendRemoteCall(hostBody, "TakeDamageRpc", bs::proto::Target::Player,
                           {bs::proto::Value(1000.0f), bs::proto::Value(mallory.LocalActor())}, hostActor);
    EXPECT_TRUE(WaitFor(
        [&] {
            pump();
            return !Lines(dir / "Host.log", "remote call TakeDamageRpc").empty();
        },
        std::chrono::seconds(10)))
        << "logs in " << dir;
    const auto badTypes = Lines(dir / "Host.log", "remote call TakeDamageRpc");
    ASSERT_FALSE(badTypes.empty());
    EXPECT_NE(badTypes[0].find("with arguments (float, int) that do not match its handler; dropped"),
              std::string::npos)
        << badTypes[0];
    // Shotgun hits in its own name, five a second: no body holds that gun.
    for (int i = 0; i < 10; ++i) {
        mallory.SendRemoteCall(hostBody, "TakeDamageRpc", bs::proto::Target::Player,
                               {bs::proto::Value(25), bs::proto::Value(mallory.LocalActor())}, hostActor);
        WaitFor(
            [&] {
                pump();
                return false;
            },
            std::chrono::milliseconds(200));
    }
    const std::string ignored = "from actor " + std::to_string(mallory.LocalActor()) + " ignored";
    EXPECT_TRUE(WaitFor(
        [&] {
            pump();
            return refusals.size() >= 3 && !Lines(dir / "Host.log", ignored).empty();
        },
        std::chrono::seconds(10)))
        << refusals.size() << " refusals; logs in " << dir;
    ASSERT_GE(refusals.size(), 3u);
    EXPECT_NE(refusals[0].find("'PlayerRig' is not created over the network"), std::string::npos) << refusals[0];
    EXPECT_NE(refusals[1].find("'Shop' is not created over the network"), std::string::npos) << refusals[1];
    EXPECT_NE(refusals[2].find("only the master client creates 'GameplayMatch'"), std::string::npos)
        << refusals[2];
    EXPECT_TRUE(Lines(dir / "Host.log", "You die").empty()) << "logs in " << dir;

    host.reset();
    server.reset();
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(dir, ec);
}

}  // namespace
