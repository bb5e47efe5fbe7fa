// The room directory against a real Redis server, started by the test on a port of its own.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <functional>
#include <mutex>
#include <memory>
#include <thread>

#include "cluster/RedisDirectory.h"
#include "cluster/RedisProcess.h"
#include "cluster/TcpRelay.h"

namespace bs::cluster::testing {
namespace {

using namespace std::chrono_literals;

// Polls until the condition holds or the wall-clock deadline passes (Redis keeps real time).
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5000ms) {
    // steady_clock keeps the deadline unaffected by changes to the system's wall clock.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    // One last check after the deadline, so a condition that came true during the final 20 ms
    // sleep still counts. Even a limit of zero evaluates the condition once.
    return condition();
}

// A listing with four seats and game mode 2. Tests vary the name and player count here, and change
// other fields on the returned copy, so a difference seen on another node comes from that one
// edit.
proto::RoomInfo Room(const std::string& name, int players) {
    proto::RoomInfo info;
    info.name = name;
    info.playerCount = players;
    info.maxPlayers = 4;
    info.lobbyProperties.Set("KEY_GAME_MODE", proto::Value(int32_t{2}));
    return info;
}

class RedisDirectoryTest : public ::testing::Test {
protected:
    // Starts a directory node and returns once it has connected. A redisPort of 0 means the
    // fixture's own server; a test passes another port to put a relay between this node and Redis.
    std::unique_ptr<RedisDirectory> Node(const std::string& id, const std::string& address,
                                         uint16_t redisPort = 0) {
        DirectoryConfig config;
        config.redis.port = redisPort ? redisPort : redis.Port();
        config.nodeId = id;
        config.publicAddress = address;
        // Four renewals fit into one time-to-live (4 x 0.25 s = 1 s), so a single late renewal
        // does not expire a live node. The fixed sleeps in the tests are sized against these three
        // intervals; change them together.
        config.ttl = 1.0;
        config.renewInterval = 0.25;
        config.pollInterval = 0.05;
        // The callback writes into the fixture's warnings through this. The nodes are locals of
        // the test bodies, so they are destroyed before the fixture they point to.
        auto node =
            std::make_unique<RedisDirectory>(config, [this](proto::LogLevel level, const std::string& text) {
                if (level >= proto::LogLevel::Warn) warnings.push_back(text);
            });
        // An EXPECT, because the ASSERT macros need a function returning void. A node that never
        // connects is still returned and the test carries on with the failure recorded.
        EXPECT_TRUE(Eventually([&] { return node->Connected(); }));
        return node;
    }

    // An empty address matches a room at any address; otherwise both the name and the address must
    // fit.
    static bool Lists(RedisDirectory& d, const std::string& name, const std::string& address = {}) {
        for (const ClusterRoom& r : d.Rooms("v1")) {
            if (r.info.name == name && (address.empty() || r.address == address)) return true;
        }
        return false;
    }

    // A command of the test's own, straight to Redis.
    RedisReply Redis(const std::vector<std::string_view>& args) {
        // Made on first use and then kept for the rest of the test. It goes to the server's own
        // port, not through a relay, so it still works while a node's relay is cut.
        if (!link) link = std::make_unique<RedisLink>(RedisEndpoint{"127.0.0.1", redis.Port(), 1.0}, nullptr, "test");
        link->Ensure(0);
        // A command that yields no reply becomes a default RedisReply, so callers can read its
        // fields without checking first.
        return link->Command(args).value_or(RedisReply{});
    }

    // Declared before link, so it is destroyed after it: the server outlives the test's own
    // connection.
    RedisProcess redis;
    std::unique_ptr<RedisLink> link;
    std::vector<std::string> warnings;
};

TEST_F(RedisDirectoryTest, ANameIsClaimedOnceAndEveryNodeListsTheRoomWithItsHolder) {
    auto a = Node("a", "127.0.0.1:7001");
    auto b = Node("b", "127.0.0.1:7002");

    EXPECT_EQ(a->ClaimRoom("v1", "castle"), ClaimResult::Claimed);
    ClusterRoom holder;
    EXPECT_EQ(b->ClaimRoom("v1", "castle", &holder), ClaimResult::Taken);
    // Nothing has been published yet, so the address a refused claimant gets is the publicAddress
    // of the node that claimed the name.
    EXPECT_EQ(holder.address, "127.0.0.1:7001");
    // The same name in another game version is another room.
    EXPECT_EQ(b->ClaimRoom("v2", "castle"), ClaimResult::Claimed);

    // Port 7011 differs from a's own 7001 on purpose: finding it on b shows that the listing
    // carries the address given to PublishRoom, not the node's default.
    a->PublishRoom("v1", Room("castle", 3), "127.0.0.1:7011");
    ASSERT_TRUE(Eventually([&] { return Lists(*b, "castle", "127.0.0.1:7011"); }));
    const auto found = b->FindRoom("v1", "castle");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->info.playerCount, 3);
    ASSERT_TRUE(found->info.lobbyProperties.Find("KEY_GAME_MODE"));
    EXPECT_EQ(*found->info.lobbyProperties.Find("KEY_GAME_MODE"), proto::Value(int32_t{2}));

    // A node never overwrites or removes a room another node holds.
    b->PublishRoom("v1", Room("castle", 1), "127.0.0.1:7002");
    b->RemoveRoom("v1", "castle");
    // There is no event to wait for when nothing should happen, so the test allows six poll
    // intervals (6 x 0.05 s) for a wrong write to show up.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(b->FindRoom("v1", "castle")->nodeId, "a");

    a->RemoveRoom("v1", "castle");
    ASSERT_TRUE(Eventually([&] { return !Lists(*b, "castle"); }));
    // Once the holder has removed the room the name is free again, even for the node that was
    // refused before.
    EXPECT_EQ(b->ClaimRoom("v1", "castle"), ClaimResult::Claimed);
}

TEST_F(RedisDirectoryTest, ChangesReachTheOtherNodesThroughTheStreamAndAnIdleNodeWritesNoRooms) {
    auto a = Node("a", "127.0.0.1:7001");
    auto b = Node("b", "127.0.0.1:7002");
    std::mutex heardMutex;
    std::vector<std::string> heard;
    b->OnChange([&](const std::string& version, const std::string& name) {
        // The same mutex is taken where the test reads heard further down; keep both sides locked.
        std::lock_guard lock(heardMutex);
        heard.push_back(version + "/" + name);
    });
    auto listed = [&](const std::string& name) { return b->ListedRoom("v1", name); };

    for (int i = 0; i < 30; ++i) {
        const std::string name = "room" + std::to_string(i);
        ASSERT_EQ(a->ClaimRoom("v1", name), ClaimResult::Claimed);
        a->PublishRoom("v1", Room(name, 1), "127.0.0.1:7011");
    }
    ASSERT_TRUE(Eventually([&] { return b->RoomCount("v1") == 30; }));
    EXPECT_EQ(listed("room7")->address, "127.0.0.1:7011");
    EXPECT_EQ(listed("room7")->nodeId, "a");

    // A room with more players, a closed room, a new mode, a room gone, a node's load: each
    // reaches b as it happens, and b never reads everything again.
    proto::RoomInfo fuller = Room("room1", 3);
    a->PublishRoom("v1", fuller, "127.0.0.1:7011");
    proto::RoomInfo closed = Room("room2", 1);
    closed.open = false;
    a->PublishRoom("v1", closed, "127.0.0.1:7011");
    proto::RoomInfo otherMode = Room("room3", 1);
    otherMode.lobbyProperties.Set("KEY_GAME_MODE", proto::Value(int32_t{5}));
    a->PublishRoom("v1", otherMode, "127.0.0.1:7011");
    a->RemoveRoom("v1", "room4");
    // These figures match the rooms above: 30 rooms with one player each, plus 2 in room1, minus
    // the 1 in the removed room4, gives 31 players in 29 rooms.
    a->SetLoad(29, {{"v1", 31}});
    // All the changes must hold in one and the same evaluation, so a state that only passes
    // through some of them is not enough. Node a is at the back of Nodes() because the list runs
    // from least to most loaded and b has no players.
    ASSERT_TRUE(Eventually([&] {
        auto r1 = listed("room1"), r2 = listed("room2"), r3 = listed("room3");
        auto nodes = b->Nodes();
        return r1 && r1->info.playerCount == 3 && r2 && !r2->info.open && r3 &&
               r3->info.lobbyProperties == otherMode.lobbyProperties && !listed("room4") && nodes.size() == 2 &&
               nodes.back().id == "a" && nodes.back().players == 31 && nodes.back().rooms == 29;
    }));
    EXPECT_EQ(listed("room1")->info.maxPlayers, 4);
    EXPECT_EQ(b->RoomCount("v1"), 29u);
    // The one full read is the initial one. A second would mean that b had caught up by reading
    // everything again instead of following the stream.
    EXPECT_EQ(b->Stats().fullReads, 1u);
    {
        // The lock lives in a block of its own, so it is released before the waits below and does
        // not hold up the change callback.
        std::lock_guard lock(heardMutex);
        for (const char* name : {"v1/room1", "v1/room2", "v1/room3", "v1/room4"})
            EXPECT_NE(std::find(heard.begin(), heard.end(), name), heard.end()) << name;
    }
    // The same listing again is no change, and rooms that do not change cost nothing: over
    // several heartbeats the stream does not grow.
    a->PublishRoom("v1", fuller, "127.0.0.1:7011");
    // Lets writes still under way settle before the stream length and batch count are taken as the
    // baseline.
    std::this_thread::sleep_for(300ms);
    const long long length = Redis({"XLEN", "bs:changes"}).integer;
    const uint64_t batches = a->Stats().batchesWritten;
    // Spans three renewals of 0.25 s, so heartbeats do run while both counters are expected to
    // stand still.
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(Redis({"XLEN", "bs:changes"}).integer, length);
    EXPECT_EQ(a->Stats().batchesWritten, batches);
}

TEST_F(RedisDirectoryTest, ANodeBackFromALostLinkReadsWhatItMissedEvenWhenTheStreamNoLongerHasIt) {
    TcpRelay relay(redis.Port());
    auto a = Node("a", "127.0.0.1:7001");
    // Only b goes through the relay. Cutting it isolates b while a keeps writing to the same
    // Redis.
    auto b = Node("b", "127.0.0.1:7002", relay.Port());
    for (const char* name : {"stays", "changes", "goes"}) {
        ASSERT_EQ(a->ClaimRoom("v1", name), ClaimResult::Claimed);
        a->PublishRoom("v1", Room(name, 1), "127.0.0.1:7001");
    }
    ASSERT_TRUE(Eventually([&] { return b->RoomCount("v1") == 3; }));

    relay.Cut();
    ASSERT_TRUE(Eventually([&] { return !b->Connected(); }));
    // Cut off, b answers at once and lists nothing of the others.
    EXPECT_EQ(b->ClaimRoom("v1", "mine"), ClaimResult::Unavailable);
    EXPECT_TRUE(b->Rooms("v1").empty());
    a->PublishRoom("v1", Room("changes", 4), "127.0.0.1:7001");
    a->RemoveRoom("v1", "goes");
    ASSERT_EQ(a->ClaimRoom("v1", "new"), ClaimResult::Claimed);
    a->PublishRoom("v1", Room("new", 2), "127.0.0.1:7001");
    b->PublishRoom("v1", Room("made alone", 1), "127.0.0.1:7002");  // made while cut off
    // Asked of Redis directly, since b is cut off. Together with the pause after it, this lets a's
    // writes reach the stream before the trim; an entry added later would survive it and b could
    // catch up without a full read.
    ASSERT_TRUE(Eventually([&] { return Redis({"EXISTS", "bs:room:v1:new"}).integer == 1; }));
    std::this_thread::sleep_for(200ms);
    Redis({"XTRIM", "bs:changes", "MAXLEN", "0"});  // what b missed is no longer in the stream

    relay.Restore();
    ASSERT_TRUE(Eventually([&] { return b->Connected(); }, 8000ms));
    ASSERT_TRUE(Eventually([&] {
        auto changed = b->ListedRoom("v1", "changes");
        return changed && changed->info.playerCount == 4 && b->ListedRoom("v1", "new") &&
               b->ListedRoom("v1", "stays") && !b->ListedRoom("v1", "goes");
    }));
    // One read at the start and at least one after the link came back. The bound is open upwards
    // because reconnecting may take more than one.
    EXPECT_GE(b->Stats().fullReads, 2u);
    // And what b made alone reaches a.
    ASSERT_TRUE(Eventually([&] { return a->ListedRoom("v1", "made alone").has_value(); }));
    // From here on, changes come through the stream again.
    a->PublishRoom("v1", Room("stays", 2), "127.0.0.1:7001");
    ASSERT_TRUE(Eventually([&] { return b->ListedRoom("v1", "stays")->info.playerCount == 2; }));
}

TEST_F(RedisDirectoryTest, AWithdrawnNodeLeavesEveryLobbyAtOnceAndComesBackWhenResumed) {
    auto a = Node("a", "127.0.0.1:7001");
    auto b = Node("b", "127.0.0.1:7002");
    ASSERT_EQ(a->ClaimRoom("v1", "drained"), ClaimResult::Claimed);
    a->PublishRoom("v1", Room("drained", 2), "127.0.0.1:7001");
    ASSERT_TRUE(Eventually([&] { return b->ListedRoom("v1", "drained") && b->Nodes().size() == 2; }));

    a->Withdraw();
    ASSERT_TRUE(Eventually([&] { return !b->ListedRoom("v1", "drained") && b->Nodes().size() == 1; }));
    // The key itself is gone from Redis, so the room is not merely hidden in b's view.
    EXPECT_EQ(Redis({"EXISTS", "bs:room:v1:drained"}).integer, 0);
    // Withdrawn, it still sees the cluster, and its changes wait.
    a->PublishRoom("v1", Room("drained", 3), "127.0.0.1:7001");
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(b->ListedRoom("v1", "drained"));
    EXPECT_EQ(a->Nodes().size(), 1u);

    a->Resume();
    // Three players, not the two from before the withdrawal: the update published in between was
    // kept and written on resuming.
    ASSERT_TRUE(Eventually([&] {
        auto r = b->ListedRoom("v1", "drained");
        return r && r->info.playerCount == 3 && b->Nodes().size() == 2;
    }));
}

TEST_F(RedisDirectoryTest, TwoNodesRacingForOneNameGetOneRoom) {
    auto a = Node("a", "127.0.0.1:7001");
    auto b = Node("b", "127.0.0.1:7002");
    for (int round = 0; round < 20; ++round) {
        // A fresh name each round, so an earlier round's claim cannot decide the race.
        const std::string name = "race" + std::to_string(round);
        // Each thread writes only its own result, and both are joined before the results are
        // compared, so no lock is needed.
        ClaimResult ra{}, rb{};
        std::thread ta([&] { ra = a->ClaimRoom("v1", name); });
        std::thread tb([&] { rb = b->ClaimRoom("v1", name); });
        ta.join();
        tb.join();
        // Adding the two comparisons counts the winners: 0 would mean that nobody got the name, 2
        // that both did.
        EXPECT_EQ((ra == ClaimResult::Claimed) + (rb == ClaimResult::Claimed), 1) << name;
    }
}

TEST_F(RedisDirectoryTest, ANodeThatStopsRenewingVanishesWithItsRoomsWhenItsTimeToLiveRunsOut) {
    auto a = Node("a", "127.0.0.1:7001");
    auto b = Node("b", "127.0.0.1:7002");
    a->SetLoad(1, {{"v1", 4}});
    ASSERT_EQ(a->ClaimRoom("v1", "doomed"), ClaimResult::Claimed);
    a->PublishRoom("v1", Room("doomed", 4), "127.0.0.1:7001");
    ASSERT_TRUE(Eventually([&] {
        const auto nodes = b->Nodes();
        return Lists(*b, "doomed") && nodes.size() == 2 && nodes.back().players == 4;
    }));
    // Least loaded first: b has no players.
    EXPECT_EQ(b->Nodes().front().id, "b");
    EXPECT_EQ(b->Nodes().back().playersByVersion.at("v1"), 4);

    a.reset();  // stops renewing without removing anything, as a killed node would
    // Only the time-to-live (the test's is 1 s) takes it out.
    ASSERT_TRUE(Eventually([&] { return !Lists(*b, "doomed") && b->Nodes().size() == 1; }, 20000ms));
    // The expired room no longer holds its name, so a surviving node can claim it.
    EXPECT_EQ(b->ClaimRoom("v1", "doomed"), ClaimResult::Claimed);
}

TEST_F(RedisDirectoryTest, AfterARedisRestartEveryNodePublishesItsRoomsAgain) {
    auto a = Node("a", "127.0.0.1:7001");
    auto b = Node("b", "127.0.0.1:7002");
    ASSERT_EQ(a->ClaimRoom("v1", "keep"), ClaimResult::Claimed);
    a->PublishRoom("v1", Room("keep", 2), "127.0.0.1:7001");
    ASSERT_TRUE(Eventually([&] { return Lists(*b, "keep"); }));

    redis.Stop();
    // Both nodes must have noticed the outage first; otherwise the claim below could run against a
    // link still thought to be up.
    ASSERT_TRUE(Eventually([&] { return !a->Connected() && !b->Connected(); }));
    // Unreachable: nothing to answer, nothing listed, and no wait.
    EXPECT_EQ(b->ClaimRoom("v1", "other"), ClaimResult::Unavailable);
    EXPECT_TRUE(b->Rooms("v1").empty());
    a->PublishRoom("v1", Room("keep", 3), "127.0.0.1:7001");  // a change while Redis is away is not lost

    redis.Start();
    ASSERT_TRUE(Eventually([&] { return a->Connected() && b->Connected(); }, 8000ms));
    // A count of 3 can only come from the update made during the outage, since the listing before
    // it had 2.
    ASSERT_TRUE(Eventually([&] {
        const auto r = b->FindRoom("v1", "keep");
        return r && r->info.playerCount == 3;
    }));
    ClusterRoom holder;
    // Node a owns the name again after the restart, so b cannot open a second room under it.
    EXPECT_EQ(b->ClaimRoom("v1", "keep", &holder), ClaimResult::Taken);
    // One warning per outage and node connection, not one per retry.
    EXPECT_LE(warnings.size(), 6u);
}

TEST_F(RedisDirectoryTest, ATokenIsRedeemedOnce) {
    auto a = Node("a", "127.0.0.1:7001");
    auto b = Node("b", "127.0.0.1:7002");
    const std::string token = a->IssueToken("join castle");
    ASSERT_FALSE(token.empty());
    // Issued by a and redeemed by b: a token is not tied to the node that made it. An empty result
    // would not compare equal to the text.
    EXPECT_EQ(b->RedeemToken(token), "join castle");
    EXPECT_FALSE(b->RedeemToken(token));
    EXPECT_FALSE(b->RedeemToken("forged"));
    // An oversized token gets the same empty answer as an unknown one.
    EXPECT_FALSE(b->RedeemToken(std::string(10000, 'x')));
}

}  // namespace
}  // namespace bs::cluster::testing
