// A cluster on 127.0.0.1, started by the test: one Redis and three brickstorm-server nodes, each
// a real process on a port of its own; real clients over UDP see one lobby and follow hand-overs
// from node to node.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "cluster/RedisProcess.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RoomClient.h"

namespace bs::cluster::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using net::RoomClient;
using net::RoomEvent;
namespace event = net::event;

// One brickstorm-server node of the cluster, its log in a file.
class Node {
public:
    // The port is chosen before the process starts, because it goes on the command line and
    // clients need it too. It is looked up for datagram sockets since the clients come in over
    // UDP.
    Node(uint16_t redisPort, const fs::path& log) : port_(FreePort(SOCK_DGRAM)), log_(log) {
        Start(redisPort);
    }
    ~Node() { Kill(SIGTERM); }

    uint16_t Port() const { return port_; }
    // Waits until the process has really ended, so the node is dead when this returns and leaves
    // no zombie behind. The guard matters: kill() with -1 would signal every process it is allowed
    // to reach, and with 0 the test's own group. Clearing pid_ makes a later call, such as the
    // destructor's, do nothing.
    void Kill(int signal) {
        if (pid_ <= 0) return;
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Reads the file afresh each time, so it can be called while the node is still running. A file
    // that cannot be opened gives an empty text.
    std::string Log() const {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    void Start(uint16_t redisPort) {
        const std::string bin = std::string(BRICKSTORM_BIN_DIR) + "/brickstorm-server";
        const std::string port = std::to_string(port_);
        const std::string redis = "127.0.0.1:" + std::to_string(redisPort);
        const std::string address = "127.0.0.1:" + port;
        pid_ = fork();
        if (pid_ == 0) {
            const int out = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            execl(bin.c_str(), bin.c_str(), "--bind", "127.0.0.1", "--port", port.c_str(), "--threads", "1",
                  "--redis", redis.c_str(), "--public-address", address.c_str(), "--log-level", "info",
                  "--max-rooms-per-address", "64", nullptr);
            _exit(127);
        }
    }

    uint16_t port_;
    fs::path log_;
    pid_t pid_ = -1;
};

// A room client together with the events it has received. The events pile up and are not cleared
// between steps, so a count covers the whole time since connecting: a second failed join shows up
// as a total of 2.
struct Client {
    std::unique_ptr<RoomClient> client;
    std::vector<RoomEvent> events;

    template <class E>
    size_t Count() const {
        size_t n = 0;
        for (const RoomEvent& ev : events) n += std::holds_alternative<E>(ev) ? 1 : 0;
        return n;
    }
    // A negative player count accepts a room with any number of players.
    bool Lists(const std::string& room, int players = -1) const {
        for (const proto::RoomInfo& r : client->RoomList()) {
            if (r.name == room && (players < 0 || r.playerCount == players)) return true;
        }
        return false;
    }
    bool In(const std::string& room, size_t players) const {
        return client->InRoom() && client->RoomName() == room && client->Players().size() == players;
    }
};

// Three nodes share one Redis, and the test process holds the clients. The order of the members
// counts: they are destroyed from the last to the first, so clients go before nodes and nodes
// before Redis.
class ClusterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep the logs of tests running side by side apart.
        dir = fs::temp_directory_path() / ("brickstorm-cluster-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        for (int i = 0; i < 3; ++i)
            nodes.push_back(
                std::make_unique<Node>(redis.Port(), dir / ("node" + std::to_string(i) + ".log")));
        // Every node has registered once the first client of each is welcomed.
        for (auto& node : nodes) Connect("probe", *node);
        // Drops the probes, so they are no longer pumped in the tests. This also ends the
        // references that Connect returned for them.
        clients.clear();
    }

    // The order matters: the logs are printed while their files still exist, and clearing the
    // nodes waits for each process to end before the directory they write to is removed.
    void TearDown() override {
        clients.clear();
        if (HasFailure()) {
            for (size_t i = 0; i < nodes.size(); ++i)
                std::cerr << "--- node " << i << "\n" << nodes[i]->Log();
        }
        nodes.clear();
        fs::remove_all(dir);
    }

    // The client joins the list before the wait, since RunUntil pumps only listed clients and this
    // one would otherwise never connect. Each client lives in its own allocation, so the returned
    // reference stays valid when the list grows.
    Client& Connect(const std::string& nickname, Node& node) {
        auto c = std::make_unique<Client>();
        c->client = std::make_unique<RoomClient>(net::EnetTransport::Connect("127.0.0.1", node.Port()));
        c->client->Connect("cluster", nickname);
        clients.push_back(std::move(c));
        Client& added = *clients.back();
        EXPECT_TRUE(RunUntil([&] { return added.client->IsConnected(); })) << nickname;
        return added;
    }

    Client& InNewRoom(const std::string& nickname, Node& node, const std::string& room, int maxPlayers = 4) {
        Client& c = Connect(nickname, node);
        proto::RoomOptions options;
        options.maxPlayers = maxPlayers;
        c.client->CreateRoom(room, options);
        EXPECT_TRUE(RunUntil([&] { return c.client->InRoom(); })) << nickname << " never got into " << room;
        return c;
    }

    // Pumps every client until done() holds or the limit of real time passes.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        // A steady clock, so a change of the system time neither shortens nor stretches the limit.
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            // Every client is served, not just the one a condition looks at, because that
            // condition often depends on what another client sends or answers.
            for (auto& c : clients) {
                c->client->Service();
                while (auto ev = c->client->NextEvent()) c->events.push_back(std::move(*ev));
            }
            if (done()) return true;
            // With no descriptors to watch, this is a pause of 2 ms that keeps the loop from
            // spinning.
            poll(nullptr, 0, 2);
        }
        return false;
    }

    fs::path dir;
    RedisProcess redis;
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<Client>> clients;
};

TEST_F(ClusterTest, ARoomMadeOnOneNodeIsListedOnAnotherAndJoinedThroughAThird) {
    Client& host = InNewRoom("host", *nodes[0], "castle");
    const int body = host.client->Instantiate("prop_box1", {0, 1, 0}, {0, 0, 0, 1}, 0, {});

    Client& watcher = Connect("watcher", *nodes[1]);
    watcher.client->JoinLobby();
    ASSERT_TRUE(RunUntil([&] { return watcher.Lists("castle", 1); }));

    Client& guest = Connect("guest", *nodes[2]);
    guest.client->JoinRoom("castle");
    ASSERT_TRUE(RunUntil([&] { return guest.In("castle", 2) && host.In("castle", 2); }));
    EXPECT_EQ(guest.Count<proto::RequestFailed>(), 0u);
    // The guest plays on the host's node now: it sees the host's body and reaches the host.
    EXPECT_EQ(guest.client->OwnerOf(body), host.client->LocalActor());
    ASSERT_TRUE(guest.client->SendRemoteCall(body, "Wave", proto::Target::Others, {proto::Value(7)}));
    ASSERT_TRUE(RunUntil([&] { return host.Count<proto::RemoteCallEvent>() == 1; }));
    ASSERT_TRUE(RunUntil([&] { return watcher.Lists("castle", 2); }));
}

TEST_F(ClusterTest, TwoClientsCreatingOneNameOnTwoNodesAtOnceGetOneRoom) {
    for (int round = 0; round < 3; ++round) {
        const std::string name = "same" + std::to_string(round);
        Client& a = Connect("a", *nodes[0]);
        Client& b = Connect("b", *nodes[1]);
        proto::RoomOptions options;
        options.maxPlayers = 4;
        a.client->CreateRoom(name, options);
        b.client->CreateRoom(name, options);
        ASSERT_TRUE(RunUntil([&] {
            const bool aDone = a.client->InRoom() || a.Count<proto::RequestFailed>() > 0;
            const bool bDone = b.client->InRoom() || b.Count<proto::RequestFailed>() > 0;
            return aDone && bDone;
        }));
        EXPECT_EQ(a.client->InRoom() + b.client->InRoom(), 1) << name;
        EXPECT_EQ(a.Count<proto::RequestFailed>() + b.Count<proto::RequestFailed>(), 1u) << name;
    }
    Client& watcher = Connect("watcher", *nodes[2]);
    watcher.client->JoinLobby();
    ASSERT_TRUE(
        RunUntil([&] { return watcher.Lists("same0") && watcher.Lists("same1") && watcher.Lists("same2"); }));
    EXPECT_EQ(watcher.client->RoomList().size(), 3u);
}

TEST_F(ClusterTest, AKilledNodeLeavesEveryLobbyWhenItsTimeToLiveRunsOutAndRandomJoinsFillRoomsAcrossNodes) {
    InNewRoom("doomed", *nodes[0], "doomed");
    InNewRoom("left", *nodes[1], "left", 2);
    InNewRoom("right", *nodes[2], "right", 2);
    Client& watcher = Connect("watcher", *nodes[1]);
    watcher.client->JoinLobby();
    ASSERT_TRUE(
        RunUntil([&] { return watcher.Lists("doomed") && watcher.Lists("left") && watcher.Lists("right"); }));

    Client& prober = Connect("prober", *nodes[2]);
    nodes[0]->Kill(SIGKILL);
    // Before the directory forgets the room, a join is sent on to the dead node: it fails
    // clearly, and the player stays where it was. (Told to go there straight, it asks the lobby
    // again once the node does not answer, which by then may know the room is gone.)
    prober.client->JoinRoom("doomed");
    // Nothing but the time-to-live (3 s) takes a killed node's rooms out of the directory; the
    // lobby hears it at its next list update.
    ASSERT_TRUE(RunUntil([&] { return !watcher.Lists("doomed"); }, std::chrono::seconds(30)));
    ASSERT_TRUE(RunUntil([&] { return prober.Count<proto::RequestFailed>() == 1; }, std::chrono::seconds(8)));
    for (const RoomEvent& ev : prober.events) {
        if (const auto* failed = std::get_if<proto::RequestFailed>(&ev)) {
            EXPECT_TRUE(failed->reason == proto::FailReason::Unreachable ||
                        failed->reason == proto::FailReason::NotFound)
                << failed->text;
        }
    }
    ASSERT_TRUE(prober.client->IsConnected());
    prober.client->JoinRoom("doomed");  // tried again: the room is gone now
    ASSERT_TRUE(RunUntil([&] { return prober.Count<proto::RequestFailed>() == 2; }));
    EXPECT_FALSE(prober.client->InRoom());

    // Two random joins through one node fill the rooms of two nodes. A join that picked a room
    // which filled up meanwhile fails, and is tried again, as the match search does every second.
    Client& r1 = Connect("r1", *nodes[1]);
    Client& r2 = Connect("r2", *nodes[1]);
    for (Client* r : {&r1, &r2}) {
        size_t tries = 0;
        ASSERT_TRUE(RunUntil([&] {
            if (r->client->InRoom()) return true;
            if (r->Count<proto::RequestFailed>() == tries) {
                if (tries++ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
                r->client->JoinRandomRoom();
            }
            return false;
        }));
    }
    EXPECT_NE(r1.client->RoomName(), r2.client->RoomName());
    ASSERT_TRUE(RunUntil([&] { return watcher.Lists("left", 2) && watcher.Lists("right", 2); }));
    // Nothing joinable is left: the next random join fails and says so.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Client& r3 = Connect("r3", *nodes[2]);
    r3.client->JoinRandomRoom();
    ASSERT_TRUE(RunUntil([&] { return r3.Count<proto::RequestFailed>() == 1; }));
    EXPECT_FALSE(r3.client->InRoom());
}

TEST_F(ClusterTest, RoomsKeepPlayingThroughARedisRestartAndComeBackToTheDirectory) {
    Client& host = InNewRoom("host", *nodes[0], "steady");
    Client& guest = Connect("guest", *nodes[1]);
    guest.client->JoinRoom("steady");
    ASSERT_TRUE(RunUntil([&] { return guest.In("steady", 2); }));
    const int body = host.client->Instantiate("prop_box1", {0, 1, 0}, {0, 0, 0, 1}, 0, {});

    redis.Stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(host.client->SendRemoteCall(body, "Ping", proto::Target::Others, {}));
    ASSERT_TRUE(RunUntil([&] { return guest.Count<proto::RemoteCallEvent>() == 1; }));
    // A node without Redis still lists its own rooms.
    Client& local = Connect("local", *nodes[0]);
    local.client->JoinLobby();
    ASSERT_TRUE(RunUntil([&] { return local.Lists("steady", 2); }));

    redis.Start();
    Client& watcher = Connect("watcher", *nodes[2]);
    watcher.client->JoinLobby();
    ASSERT_TRUE(RunUntil([&] { return watcher.Lists("steady", 2); }, std::chrono::seconds(10)));
    EXPECT_NE(nodes[0]->Log().find("Redis"), std::string::npos);
}

TEST_F(ClusterTest, TheLobbyPagesTheRoomsOfEveryNodeAndUpdatesThePageAClientLooksAt) {
    // 70 rooms made on the three nodes (all from 127.0.0.1, so each node takes more than its
    // usual share from one address): more than one page of 64.
    constexpr int kRooms = 70;
    auto name = [](int i) { return std::string("hall") + (i < 10 ? "0" : "") + std::to_string(i); };
    std::vector<Client*> hosts;
    for (int i = 0; i < kRooms; ++i) hosts.push_back(&InNewRoom("host" + std::to_string(i), *nodes[i % 3], name(i)));

    Client& watcher = Connect("watcher", *nodes[1]);
    watcher.client->JoinLobby();
    auto shows = [&](int from, int to) {
        const auto rooms = watcher.client->RoomList();
        if (rooms.size() != static_cast<size_t>(to - from)) return false;
        for (int i = from; i < to; ++i) {
            if (rooms[static_cast<size_t>(i - from)].name != name(i)) return false;
        }
        return true;
    };
    ASSERT_TRUE(RunUntil([&] { return watcher.client->LobbyRoomCount() == kRooms && shows(0, 64); }));
    EXPECT_EQ(watcher.client->RoomListPage(), 0);
    EXPECT_EQ(watcher.client->RoomListPageCount(), 2);

    watcher.client->ListRooms(1);
    ASSERT_TRUE(RunUntil([&] { return watcher.client->RoomListPage() == 1 && shows(64, kRooms); }));
    // The page it looks at changes with its rooms, wherever they live; another player joins a
    // room of node 2 through node 0, and a room of node 1 goes.
    Client& guest = Connect("guest", *nodes[0]);
    guest.client->JoinRoom(name(65));
    ASSERT_TRUE(RunUntil([&] { return guest.In(name(65), 2); }));
    ASSERT_TRUE(RunUntil([&] { return watcher.Lists(name(65), 2); }));
    hosts[67]->client->LeaveRoom();
    ASSERT_TRUE(RunUntil([&] { return !watcher.Lists(name(67)) && watcher.client->LobbyRoomCount() == kRooms - 1; }));
    EXPECT_EQ(watcher.client->RoomList().size(), 5u);
}

}  // namespace
}  // namespace bs::cluster::testing
