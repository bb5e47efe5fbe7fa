// A node of a cluster drained by SIGTERM, on real processes: a redis-server and two
// brickstorm-server nodes, real clients over UDP. The draining node leaves the directory at
// once: the other node's lobby stops listing its room and no longer sees it as a node for new
// rooms, and a room asked of the draining node goes to the other node. The node exits 0 once its
// room is empty.

#include <gtest/gtest.h>

#include <httplib.h>
#include <poll.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "cluster/RedisProcess.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RoomClient.h"

namespace bs::cluster::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using net::RoomClient;
using namespace std::chrono_literals;

class DrainingNode {
public:
    DrainingNode(uint16_t redisPort, const fs::path& log)
        : port_(FreePort(SOCK_DGRAM)), metricsPort_(FreePort(SOCK_STREAM)), log_(log) {
        const std::string bin = std::string(BRICKSTORM_BIN_DIR) + "/brickstorm-server";
        const std::string port = std::to_string(port_);
        const std::string redis = "127.0.0.1:" + std::to_string(redisPort);
        const std::string address = "127.0.0.1:" + port;
        const std::string metrics = "127.0.0.1:" + std::to_string(metricsPort_);
        pid_ = fork();
        if (pid_ == 0) {
            const int out = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            execl(bin.c_str(), bin.c_str(), "--bind", "127.0.0.1", "--port", port.c_str(), "--threads", "1",
                  "--redis", redis.c_str(), "--public-address", address.c_str(), "--metrics", metrics.c_str(),
                  "--log-level", "info", nullptr);
            _exit(127);
        }
    }
    ~DrainingNode() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

    uint16_t Port() const { return port_; }
    void Signal(int signal) const { kill(pid_, signal); }
    // The exit status once the process ended by itself within the limit.
    std::optional<int> Exit(std::chrono::seconds limit) {
        const auto end = Clock::now() + limit;
        int status = 0;
        while (Clock::now() < end) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            poll(nullptr, 0, 20);
        }
        return std::nullopt;
    }
    int Health() const {
        httplib::Client http("127.0.0.1", metricsPort_);
        auto res = http.Get("/healthz");
        return res ? res->status : 0;
    }
    std::string Metrics() const {
        httplib::Client http("127.0.0.1", metricsPort_);
        auto res = http.Get("/metrics");
        return res ? res->body : "";
    }
    std::string Log() const {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Created(const std::string& room) const {
        return Log().find("created room '" + room + "'") != std::string::npos;
    }

private:
    uint16_t port_;
    uint16_t metricsPort_;
    fs::path log_;
    pid_t pid_ = -1;
};

class ClusterDrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("brickstorm-drain-" + std::to_string(getpid()));
        fs::create_directories(dir);
        a = std::make_unique<DrainingNode>(redis.Port(), dir / "a.log");
        b = std::make_unique<DrainingNode>(redis.Port(), dir / "b.log");
    }
    void TearDown() override {
        clients.clear();
        if (HasFailure()) std::cerr << "--- node a\n" << a->Log() << "--- node b\n" << b->Log();
        a.reset();
        b.reset();
        if (!HasFailure()) fs::remove_all(dir);
    }

    RoomClient& Connect(const DrainingNode& node, const std::string& nickname) {
        clients.push_back(
            std::make_unique<RoomClient>(net::EnetTransport::Connect("127.0.0.1", node.Port())));
        RoomClient& c = *clients.back();
        c.Connect("drain", nickname);
        EXPECT_TRUE(RunUntil([&] { return c.IsConnected(); })) << nickname;
        return c;
    }
    // In a new room of that name, wherever the cluster put it.
    RoomClient& InNewRoom(const DrainingNode& node, const std::string& room) {
        RoomClient& c = Connect(node, room + "-host");
        c.CreateRoom(room, {});
        EXPECT_TRUE(RunUntil([&] { return c.InRoom() && c.RoomName() == room; })) << room;
        return c;
    }
    // The other nodes `node` sees in the directory, as its metrics say; -1 when they do not.
    static int OtherNodes(const DrainingNode& node) {
        const std::string text = node.Metrics();
        const std::string series = "\nbrickstorm_cluster_other_nodes ";
        const size_t at = text.find(series);
        return at == std::string::npos ? -1 : std::stoi(text.substr(at + series.size()));
    }
    bool Lists(const RoomClient& c, const std::string& room) const {
        for (const proto::RoomInfo& r : c.RoomList())
            if (r.name == room) return true;
        return false;
    }
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            for (auto& c : clients) {
                c->Service();
                while (c->NextEvent()) {
                }
            }
            if (done()) return true;
            poll(nullptr, 0, 2);
        }
        return false;
    }

    fs::path dir;
    RedisProcess redis;
    std::unique_ptr<DrainingNode> a;
    std::unique_ptr<DrainingNode> b;
    std::vector<std::unique_ptr<RoomClient>> clients;
};

TEST_F(ClusterDrainTest, ADrainingNodeLeavesTheDirectoryAndItsNewRoomsGoToAnotherNode) {
    RoomClient& keeper = InNewRoom(*a, "keep");
    RoomClient& watcher = Connect(*b, "watcher");
    watcher.JoinLobby();
    ASSERT_TRUE(RunUntil([&] { return Lists(watcher, "keep") && OtherNodes(*b) == 1; }));
    EXPECT_NE(a->Metrics().find("\nbrickstorm_cluster_link_up 1\n"), std::string::npos);

    a->Signal(SIGTERM);
    ASSERT_TRUE(RunUntil([&] { return a->Health() == 503; }));
    // Out of the directory at once: the other node no longer lists its room nor counts it among
    // the nodes its new rooms may go to.
    ASSERT_TRUE(RunUntil([&] { return !Lists(watcher, "keep") && OtherNodes(*b) == 0; }, 5s));
    // A room asked of the draining node goes to the other node.
    InNewRoom(*a, "fresh");
    EXPECT_TRUE(b->Created("fresh"));
    EXPECT_FALSE(a->Created("fresh"));

    // The drain ends when its room's last player leaves.
    EXPECT_EQ(a->Health(), 503) << "the node left before its players";
    keeper.LeaveRoom();
    ASSERT_TRUE(RunUntil([&] { return !keeper.InRoom(); }));
    const std::optional<int> status = a->Exit(10s);
    ASSERT_TRUE(status) << "the drain never ended";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
}  // namespace bs::cluster::testing
