// bench_cluster: N directory nodes without players (each a RedisDirectory, as a server node has
// one) on one redis-server started here, each holding R rooms; a share of all rooms changes each
// second, spread evenly over the second, on the node that holds it. Reports Redis's CPU, the
// bytes Redis moved per node (in and out), and how long a change takes to reach every other
// node's view of the lobby. First an idle phase (nothing changes), then the changing one.
//   bench_cluster --nodes 100 --rooms 1000 --change 0.01 --seconds 10
// Flags: --nodes N, --rooms R (per node), --change SHARE (of all rooms, per second),
// --seconds S (the changing phase), --idle S (the idle phase).

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cluster/RedisDirectory.h"
#include "cluster/RedisLink.h"
#include "support/FreePort.h"

namespace {

using namespace bs;
using Clock = std::chrono::steady_clock;
const Clock::time_point kEpoch = Clock::now();

double Seconds() {
    return std::chrono::duration<double>(Clock::now() - kEpoch).count();
}

void Sleep(double s) {
    std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

double ProcessCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t paren = text.rfind(')');
    if (paren == std::string::npos) return 0;
    std::istringstream rest(text.substr(paren + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && rest >> field; ++i) {
        if (i >= 12) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double OwnCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// The redis-server of this run; it goes when the bench does, however the bench ends.
class RedisServer {
public:
    explicit RedisServer(uint16_t port) {
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string p = std::to_string(port);
            execlp("redis-server", "redis-server", "--port", p.c_str(), "--bind", "127.0.0.1", "--save", "",
                   "--appendonly", "no", "--loglevel", "warning", "--maxclients", "10000", nullptr);
            std::perror("redis-server");
            _exit(127);
        }
    }
    ~RedisServer() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// Redis's own count of the bytes it took in and sent out.
struct RedisBytes {
    double in = 0, out = 0;
};

RedisBytes ReadBytes(cluster::RedisLink& link) {
    RedisBytes b;
    auto reply = link.Command({"INFO", "stats"});
    if (!reply) return b;
    std::istringstream lines(reply->text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("total_net_input_bytes:", 0) == 0) b.in = std::stod(line.substr(22));
        if (line.rfind("total_net_output_bytes:", 0) == 0) b.out = std::stod(line.substr(23));
    }
    return b;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
    return v[i];
}

proto::RoomInfo Room(int index, int players) {
    proto::RoomInfo info;
    info.name = "r" + std::to_string(index);
    info.playerCount = players;
    info.maxPlayers = 8;
    info.lobbyProperties.Set("KEY_GAME_MODE", proto::Value(int32_t{index % 7}));
    return info;
}

}  // namespace

int main(int argc, char** argv) {
    int nodes = 20, rooms = 1000;
    double change = 0.01, seconds = 5, idle = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const double v = std::atof(argv[i + 1]);
        if (!std::strcmp(argv[i], "--nodes")) nodes = static_cast<int>(v);
        else if (!std::strcmp(argv[i], "--rooms")) rooms = static_cast<int>(v);
        else if (!std::strcmp(argv[i], "--change")) change = v;
        else if (!std::strcmp(argv[i], "--seconds")) seconds = v;
        else if (!std::strcmp(argv[i], "--idle")) idle = v;
        else {
            std::fprintf(stderr, "bench_cluster: unknown flag %s\n", argv[i]);
            return 2;
        }
    }
    if (nodes < 2 || rooms < 1 || seconds <= 0) {
        std::fprintf(stderr, "bench_cluster: at least 2 nodes of 1 room, for a positive time\n");
        return 2;
    }
    const uint16_t port = FreeTcpPort();
    RedisServer server(port);
    cluster::RedisLink probe({"127.0.0.1", port, 1.0}, nullptr, "bench");
    for (double until = Seconds() + 5; !probe.Ensure(Seconds()) && Seconds() < until;) Sleep(0.02);
    if (!probe.Connected()) {
        std::fprintf(stderr, "bench_cluster: redis-server did not start\n");
        return 1;
    }

    const size_t total = static_cast<size_t>(nodes) * static_cast<size_t>(rooms);
    // When each room last changed, by its index (room i lives on node i / rooms).
    std::vector<std::atomic<double>> changedAt(total);
    std::vector<std::vector<double>> delays(static_cast<size_t>(nodes));  // each node's own
    std::atomic<bool> measuring{false};

    std::printf("%d nodes of %d rooms on one redis-server; %.1f%% of the rooms change each second\n", nodes, rooms,
                100 * change);
    const double startAt = Seconds();
    std::vector<std::unique_ptr<cluster::RedisDirectory>> directory(static_cast<size_t>(nodes));
    {
        std::vector<std::thread> starting;
        for (int n = 0; n < nodes; ++n) {
            starting.emplace_back([&, n] {
                cluster::DirectoryConfig config;
                config.redis.port = port;
                config.redis.timeout = 2.0;
                config.nodeId = "node" + std::to_string(n);
                config.publicAddress = "10.0.0." + std::to_string(n % 250) + ":" + std::to_string(40000 + n);
                auto d = std::make_unique<cluster::RedisDirectory>(config, nullptr);
                std::vector<double>& mine = delays[static_cast<size_t>(n)];
                d->OnChange([&](const std::string&, const std::string& name) {
                    if (!measuring) return;
                    const size_t i = std::strtoul(name.c_str() + 1, nullptr, 10);
                    if (i < total) mine.push_back(Seconds() - changedAt[i].load());
                });
                for (int r = 0; r < rooms; ++r) {
                    const int index = n * rooms + r;
                    d->ClaimRoom("bench", "r" + std::to_string(index));
                    d->PublishRoom("bench", Room(index, 1), config.publicAddress);
                }
                d->SetLoad(rooms, {{"bench", rooms}});
                directory[static_cast<size_t>(n)] = std::move(d);
            });
        }
        for (auto& t : starting) t.join();
    }
    const size_t others = total - static_cast<size_t>(rooms);
    for (double until = Seconds() + 120; Seconds() < until; Sleep(0.1)) {
        if (std::all_of(directory.begin(), directory.end(),
                        [&](const auto& d) { return d->RoomCount("bench") == others; }))
            break;
    }
    const bool allSeen = std::all_of(directory.begin(), directory.end(),
                                     [&](const auto& d) { return d->RoomCount("bench") == others; });
    std::printf("start: every node up and seeing the %zu rooms of the others after %.1f s%s\n", others,
                Seconds() - startAt, allSeen ? "" : " (NOT every node: timed out)");
    Sleep(1.5);  // the last heartbeats and loads of the start settle

    auto phase = [&](const char* name, double length, bool changing) {
        const RedisBytes before = ReadBytes(probe);
        const double cpuBefore = ProcessCpuSeconds(server.Pid()), ownBefore = OwnCpuSeconds();
        const double from = Seconds();
        size_t changes = 0;
        if (changing) {
            measuring = true;
            std::mt19937 rng(35);
            std::vector<int> players(total, 1);
            const double perSecond = change * static_cast<double>(total);
            for (double next = from; next < from + length; next += 1.0 / perSecond) {
                const double wait = next - Seconds();
                if (wait > 0) Sleep(wait);
                const size_t i = rng() % total;
                const int node = static_cast<int>(i) / rooms;
                changedAt[i] = Seconds();
                directory[static_cast<size_t>(node)]->PublishRoom(
                    "bench", Room(static_cast<int>(i), players[i] = 1 + players[i] % 7),
                    "10.0.0." + std::to_string(node % 250) + ":" + std::to_string(40000 + node));
                ++changes;
            }
            Sleep(1.5);  // the last changes arrive
            measuring = false;
        } else {
            Sleep(length);
        }
        const double elapsed = Seconds() - from;
        const RedisBytes after = ReadBytes(probe);
        const double cpu = ProcessCpuSeconds(server.Pid()) - cpuBefore;
        const double own = OwnCpuSeconds() - ownBefore;
        const double perNodeIn = (after.in - before.in) / nodes / elapsed;
        const double perNodeOut = (after.out - before.out) / nodes / elapsed;
        std::printf("%-9s %5.1f s  %7zu changes  redis CPU %.2f cores  per node: %7.0f B/s to Redis, %8.0f B/s from "
                    "Redis (%.1f KB/s)  nodes' own CPU %.2f cores\n",
                    name, elapsed, changes, cpu / elapsed, perNodeIn, perNodeOut,
                    (perNodeIn + perNodeOut) / 1000, own / elapsed);
        return changes;
    };
    phase("idle", idle, false);
    const size_t changes = phase("changing", seconds, true);

    std::vector<double> all;
    for (const auto& d : delays) all.insert(all.end(), d.begin(), d.end());
    const double expected = static_cast<double>(changes) * (nodes - 1);
    std::printf("a change in another node's view: p50 %.0f ms, p99 %.0f ms, max %.0f ms (%zu of %.0f arrivals: "
                "changes of one room within 0.1 s travel as one)\n",
                1000 * Percentile(all, 0.5), 1000 * Percentile(all, 0.99), 1000 * Percentile(all, 1.0), all.size(),
                expected);
    uint64_t fullReads = 0;
    for (const auto& d : directory) fullReads += d->Stats().fullReads;
    std::printf("full reads: %llu (one per node at its start, more for a node that fell behind the stream)\n",
                static_cast<unsigned long long>(fullReads));
    directory.clear();
    return allSeen ? 0 : 1;
}
