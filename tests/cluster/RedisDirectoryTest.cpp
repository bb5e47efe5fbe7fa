// The room directory against a real Redis server, started by the test on a port of its own.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "cluster/RedisDirectory.h"
#include "cluster/RedisProcess.h"

namespace bs::cluster::testing {
namespace {

using namespace std::chrono_literals;

// Polls until the condition holds or the wall-clock deadline passes (Redis keeps real time).
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5000ms) {
    // The steady clock does not jump when the system time is set, so the limit measures real
    // elapsed time.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    // One last check after the deadline, so a condition that came true during the final 20 ms
    // sleep still counts.
    return condition();
}

// The lobby property goes along so that a test can check that properties, and not just the counts,
// survive the way through Redis.
proto::RoomInfo Room(const std::string& name, int players) {
    proto::RoomInfo info;
    info.name = name;
    info.playerCount = players;
    info.maxPlayers = 4;
    info.lobbyProperties.Set("KEY_GAME_MODE", proto::Value(int32_t{2}));
    return info;
}

// Each test gets its own server, so names claimed in one test are free in the next. The nodes are
// locals of the test body and are destroyed before the fixture, which their log callback points
// into through the captured this.
class RedisDirectoryTest : public ::testing::Test {
protected:
    // Returns a node that has had up to five seconds to connect. The check is an EXPECT, so the
    // test carries on with an unconnected node after the failure is recorded.
    std::unique_ptr<RedisDirectory> Node(const std::string& id, const std::string& address) {
        DirectoryConfig config;
        config.redis.port = redis.Port();
        config.nodeId = id;
        config.publicAddress = address;
        // Entries live 1 s and are renewed every 0.25 s, so one late renewal does not expire them.
        // The short times also keep the expiry test quick.
        config.ttl = 1.0;
        config.renewInterval = 0.25;
        config.refreshInterval = 0.1;
        auto node =
            std::make_unique<RedisDirectory>(config, [this](proto::LogLevel level, const std::string& text) {
                // All nodes of a test write into the same list, so its size counts the warnings of
                // both together.
                if (level >= proto::LogLevel::Warn) warnings.push_back(text);
            });
        EXPECT_TRUE(Eventually([&] { return node->Connected(); }));
        return node;
    }

    // An empty address matches any holder. Only rooms of version v1 are searched.
    static bool Lists(RedisDirectory& d, const std::string& name, const std::string& address = {}) {
        for (const ClusterRoom& r : d.Rooms("v1")) {
            if (r.info.name == name && (address.empty() || r.address == address)) return true;
        }
        return false;
    }

    // Constructing the member starts the server, so the port is known before Node() is first
    // called.
    RedisProcess redis;
    std::vector<std::string> warnings;
};

TEST_F(RedisDirectoryTest, ANameIsClaimedOnceAndEveryNodeListsTheRoomWithItsHolder) {
    auto a = Node("a", "127.0.0.1:7001");
    auto b = Node("b", "127.0.0.1:7002");

    EXPECT_EQ(a->ClaimRoom("v1", "castle"), ClaimResult::Claimed);
    ClusterRoom holder;
    EXPECT_EQ(b->ClaimRoom("v1", "castle", &holder), ClaimResult::Taken);
    // Nothing has been published yet, so the holder carries the public address that node a was
    // configured with.
    EXPECT_EQ(holder.address, "127.0.0.1:7001");
    // The same name in another game version is another room.
    EXPECT_EQ(b->ClaimRoom("v2", "castle"), ClaimResult::Claimed);

    a->PublishRoom("v1", Room("castle", 3), "127.0.0.1:7011");
    // The address is part of the wait: the room must show port 7011 from the publish, not 7001
    // from the claim, before its contents are checked.
    ASSERT_TRUE(Eventually([&] { return Lists(*b, "castle", "127.0.0.1:7011"); }));
    const auto found = b->FindRoom("v1", "castle");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->info.playerCount, 3);
    ASSERT_TRUE(found->info.lobbyProperties.Find("KEY_GAME_MODE"));
    EXPECT_EQ(*found->info.lobbyProperties.Find("KEY_GAME_MODE"), proto::Value(int32_t{2}));

    // A node never overwrites or removes a room another node holds.
    b->PublishRoom("v1", Room("castle", 1), "127.0.0.1:7002");
    b->RemoveRoom("v1", "castle");
    // Nothing is expected to change, so there is no condition to poll for. Three refresh intervals
    // of 0.1 s give a wrong overwrite or removal time to show.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(b->FindRoom("v1", "castle")->nodeId, "a");

    a->RemoveRoom("v1", "castle");
    ASSERT_TRUE(Eventually([&] { return !Lists(*b, "castle"); }));
    EXPECT_EQ(b->ClaimRoom("v1", "castle"), ClaimResult::Claimed);
}

TEST_F(RedisDirectoryTest, TwoNodesRacingForOneNameGetOneRoom) {
    auto a = Node("a", "127.0.0.1:7001");
    auto b = Node("b", "127.0.0.1:7002");
    // A claimed name stays taken, so each round races for a fresh one.
    for (int round = 0; round < 20; ++round) {
        const std::string name = "race" + std::to_string(round);
        ClaimResult ra{}, rb{};
        std::thread ta([&] { ra = a->ClaimRoom("v1", name); });
        std::thread tb([&] { rb = b->ClaimRoom("v1", name); });
        // Both joins must come before the results are read, since the threads write ra and rb
        // without a lock.
        ta.join();
        tb.join();
        // The two comparisons add up as integers: 2 would mean two holders of one name, 0 that
        // both nodes were turned away.
        EXPECT_EQ((ra == ClaimResult::Claimed) + (rb == ClaimResult::Claimed), 1) << name;
    }
}

TEST_F(RedisDirectoryTest, ANodeThatStopsRenewingVanishesWithItsRoomsWithinTheTimeToLive) {
    auto a = Node("a", "127.0.0.1:7001");
    auto b = Node("b", "127.0.0.1:7002");
    a->SetLoad(1, {{"v1", 4}});
    ASSERT_EQ(a->ClaimRoom("v1", "doomed"), ClaimResult::Claimed);
    a->PublishRoom("v1", Room("doomed", 4), "127.0.0.1:7001");
    // The node list includes the asking node itself, so 2 means that b sees a as well.
    ASSERT_TRUE(Eventually([&] { return Lists(*b, "doomed") && b->Nodes().size() == 2; }));
    // Least loaded first: b has no players.
    EXPECT_EQ(b->Nodes().front().id, "b");
    EXPECT_EQ(b->Nodes().back().playersByVersion.at("v1"), 4);

    a.reset();  // stops renewing without removing anything, as a killed node would
    const auto gone = std::chrono::steady_clock::now();
    ASSERT_TRUE(Eventually([&] { return !Lists(*b, "doomed") && b->Nodes().size() == 1; }, 3000ms));
    // An entry outlives its last renewal by at most 1 s, and b's refresh adds about 0.1 s. The
    // wait above allows 3 s, so a slow expiry fails here, against the tighter bound.
    EXPECT_LT(std::chrono::steady_clock::now() - gone, 1500ms);  // the test's ttl is 1 s
    EXPECT_EQ(b->ClaimRoom("v1", "doomed"), ClaimResult::Claimed);
}

TEST_F(RedisDirectoryTest, AfterARedisRestartEveryNodePublishesItsRoomsAgain) {
    auto a = Node("a", "127.0.0.1:7001");
    auto b = Node("b", "127.0.0.1:7002");
    ASSERT_EQ(a->ClaimRoom("v1", "keep"), ClaimResult::Claimed);
    a->PublishRoom("v1", Room("keep", 2), "127.0.0.1:7001");
    ASSERT_TRUE(Eventually([&] { return Lists(*b, "keep"); }));

    // The server keeps nothing on disk, so after the restart it is empty and the room can only
    // come back from node a.
    redis.Stop();
    ASSERT_TRUE(Eventually([&] { return !a->Connected() && !b->Connected(); }));
    // Unreachable: nothing to answer, nothing listed, and no wait.
    EXPECT_EQ(b->ClaimRoom("v1", "other"), ClaimResult::Unavailable);
    EXPECT_TRUE(b->Rooms("v1").empty());
    a->PublishRoom("v1", Room("keep", 3), "127.0.0.1:7001");  // a change while Redis is away is not lost

    redis.Start();
    ASSERT_TRUE(Eventually([&] { return a->Connected() && b->Connected(); }, 8000ms));
    // The count 3 was handed over while the server was down. Seeing it proves that the latest
    // state is published again, not the 2 from before the outage.
    ASSERT_TRUE(Eventually([&] {
        const auto r = b->FindRoom("v1", "keep");
        return r && r->info.playerCount == 3;
    }));
    ClusterRoom holder;
    EXPECT_EQ(b->ClaimRoom("v1", "keep", &holder), ClaimResult::Taken);
    // One warning per outage and node connection, not one per retry.
    EXPECT_LE(warnings.size(), 6u);
}

TEST_F(RedisDirectoryTest, ATokenIsRedeemedOnce) {
    auto a = Node("a", "127.0.0.1:7001");
    auto b = Node("b", "127.0.0.1:7002");
    // One node issues and the other redeems, so the token has to travel through Redis and not
    // through the memory of a.
    const std::string token = a->IssueToken("join castle");
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(b->RedeemToken(token), "join castle");
    // The same empty answer covers a spent token, one that was never issued and one of 10000
    // characters.
    EXPECT_FALSE(b->RedeemToken(token));
    EXPECT_FALSE(b->RedeemToken("forged"));
    EXPECT_FALSE(b->RedeemToken(std::string(10000, 'x')));
}

}  // namespace
}  // namespace bs::cluster::testing
