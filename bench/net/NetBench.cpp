// bench_net: the room server against a naive raw ENet relay under the same load, in the same
// run, then the micro benchmarks. Quick by default (a few seconds); a sweep:
//   bench_net --rooms 200,400,800 --threads 1,2,4 --seconds 10 --benchmark_filter=-
// Every run starts with a storm: all players join at once (as many at a time as the load
// threads allow) through the first loop, each told there where its room lives and going on to
// that loop itself, and the time to the last join is reported
// with how many took a hand-over; a join storm of 12,800 players in 3,200 rooms on 4 loops:
//   bench_net --rooms 3200 --threads 4 --no-raw --benchmark_filter=-
// Flags: --rooms N[,N...] (sizes), --threads N[,N...] (the server's service loops, one run each),
// --nodes N[,N...] (a cluster of N one-loop server processes on a Redis of its own, one run each),
// --load-threads N (client threads, each one UDP socket; default one per 200 rooms, at least 2),
// --seconds S, --warmup S, --join-seconds S (how long the players have to join: a run whose
// players do not all get in says how many did and makes bench_net exit with 1), --rate HZ (state streams),
// --tick-ms MS[,MS...] (the server's service tick, one run each; with more than one, a run at tick 0 goes
// first in every repetition and each tick's added latency is split into what the tick adds over
// that run and the rest), --reps N (the whole sweep N times over, interleaved),
// --bursts (queue each load thread's sends and flush them once per pass, as before, instead of
// spreading them evenly), --no-raw (our server only), --no-load (micro benchmarks only),
// --scrape (each run of our server once more while /metrics is scraped every second), plus
// Google Benchmark's own.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LoadRun.h"
#include "Scraper.h"
#include "support/FreePort.h"

namespace {

using namespace bs::bench;

std::string SelfPath() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("/proc/self/exe");
}

std::vector<std::string> Words(const char* text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string w; std::getline(in, w, ',');)
        if (!w.empty()) out.push_back(w);
    return out;
}

std::vector<int> List(const char* text) {
    std::vector<int> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        if (const int v = std::atoi(item.c_str()); v > 0) out.push_back(v);
    }
    return out;
}

// A load thread takes at most this many rooms: 4 clients each, and hand-overs under way, on
// one ENet host of 4,095 peers.
constexpr int kRoomsPerLoadThread = 895;
// What one service loop takes (--max-peers).
constexpr int kPlayersPerLoop = 4079;
// The raw relay is one ENet host.
constexpr int kRawRelayMaxRooms = 1023;

struct Scrapes {
    int done = 0;
    size_t bytes = 0;
};

// With `scrapes`, /metrics is scraped every second throughout.
LoadResult RunOurs(LoadOptions o, int loops, const std::string& tickMs, Scrapes* scrapes = nullptr) {
    const bool scraped = scrapes != nullptr;
    const uint16_t port = FreeUdpPort();
    // The whole load comes from one address, 127.0.0.1: the caps per address are lifted.
    std::vector<std::string> flags{
        "--bind", "127.0.0.1", "--port", std::to_string(port), "--threads", std::to_string(loops),
        "--max-peers", std::to_string(kPlayersPerLoop), "--max-peers-per-address", "4095", "--max-rooms",
        "100000", "--max-rooms-per-address", "100000", "--tick-ms", tickMs, "--log-level", "warn"};
    const uint16_t metricsPort = FreeTcpPort();
    if (scraped) {
        flags.push_back("--metrics");
        flags.push_back("127.0.0.1:" + std::to_string(metricsPort));
    }
    ServerProcess server(BRICKSTORM_BIN_DIR "/brickstorm-server", flags);
    std::unique_ptr<Scraper> scraper;
    if (scraped) scraper = std::make_unique<Scraper>(metricsPort, 1.0);
    LoadResult r = RunLoad("brickstorm N=" + std::to_string(loops) + " t=" + tickMs + (scraped ? "*" : ""), o, port,
                           server, [](int first, int rooms) { return MakeRoomFleet(first, rooms); });
    if (scraper) *scrapes = {scraper->Scrapes(), scraper->LastBytes()};
    return r;
}

// A cluster of `nodes` server processes of one loop each on one Redis (started here), the load
// spread over the nodes: rooms go where the directory places them.
LoadResult RunCluster(LoadOptions o, int nodes, const std::string& tickMs) {
    const uint16_t redisPort = FreeTcpPort();
    ServerProcess redis("/usr/bin/redis-server",
                        {"--port", std::to_string(redisPort), "--bind", "127.0.0.1", "--save", "",
                         "--appendonly", "no", "--loglevel", "warning"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::vector<const ServerProcess*> measured;
    std::vector<uint16_t> ports;
    for (int i = 0; i < nodes; ++i) {
        const uint16_t port = FreeUdpPort();
        const std::string address = "127.0.0.1:" + std::to_string(port);
        servers.push_back(
            std::make_unique<ServerProcess>(BRICKSTORM_BIN_DIR "/brickstorm-server",
                                            std::vector<std::string>{"--bind",
                                                                     "127.0.0.1",
                                                                     "--port",
                                                                     std::to_string(port),
                                                                     "--threads",
                                                                     "1",
                                                                     "--redis",
                                                                     "127.0.0.1:" + std::to_string(redisPort),
                                                                     "--public-address",
                                                                     address,
                                                                     "--max-peers",
                                                                     "4079",
                                                                     "--max-peers-per-address",
                                                                     "4095",
                                                                     "--max-rooms",
                                                                     "100000",
                                                                     "--max-rooms-per-address",
                                                                     "100000",
                                                                     "--tick-ms",
                                                                     tickMs,
                                                                     "--log-level",
                                                                     "warn"}));
        measured.push_back(servers.back().get());
        ports.push_back(port);
    }
    o.threads = std::max(o.threads, nodes);
    return RunLoad("cluster nodes=" + std::to_string(nodes), o, ports, measured,
                   [](int first, int rooms) { return MakeRoomFleet(first, rooms); });
}

LoadResult RunRaw(const LoadOptions& o) {
    const uint16_t port = FreeUdpPort();
    ServerProcess server(SelfPath(), {"--raw-relay", std::to_string(port)});
    return RunLoad("raw ENet relay", o, port, server, MakeRawFleet);
}

}  // namespace

int main(int argc, char** argv) {
    LoadOptions o;
    bool load = true, raw = true, allJoined = true, scrape = false;
    int loadThreads = 0;
    std::vector<int> sizes{25}, loops{1}, nodes;
    std::vector<std::string> ticks{"4"};
    int reps = 1;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        auto value = [&]() { return hasValue ? std::atof(argv[++i]) : 0.0; };
        if (!std::strcmp(argv[i], "--raw-relay") && hasValue)
            return RunRawRelayServer(std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--rooms") && hasValue)
            sizes = List(argv[++i]);
        else if (!std::strcmp(argv[i], "--threads") && hasValue)
            loops = List(argv[++i]);
        else if (!std::strcmp(argv[i], "--nodes") && hasValue)
            nodes = List(argv[++i]);
        else if (!std::strcmp(argv[i], "--load-threads"))
            loadThreads = static_cast<int>(value());
        else if (!std::strcmp(argv[i], "--seconds"))
            o.seconds = value();
        else if (!std::strcmp(argv[i], "--warmup"))
            o.warmup = value();
        else if (!std::strcmp(argv[i], "--join-seconds"))
            o.joinSeconds = value();
        else if (!std::strcmp(argv[i], "--rate"))
            o.stateHz = value();
        else if (!std::strcmp(argv[i], "--tick-ms") && hasValue)
            ticks = Words(argv[++i]);
        else if (!std::strcmp(argv[i], "--reps"))
            reps = std::max(1, static_cast<int>(value()));
        else if (!std::strcmp(argv[i], "--bursts"))
            o.bursts = true;
        else if (!std::strcmp(argv[i], "--no-raw"))
            raw = false;
        else if (!std::strcmp(argv[i], "--no-load"))
            load = false;
        else if (!std::strcmp(argv[i], "--scrape"))
            scrape = true;
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (load) {
        if (sizes.empty() || loops.empty()) {
            std::fprintf(stderr, "bench_net: --rooms and --threads take positive numbers, comma separated\n");
            return 2;
        }
        std::printf(
            "rooms of 4; each player sends its state %.0f times a second (%zu bytes a record framed) and "
            "one call a second; sends %s\n",
            o.stateHz, StateFrameBytes(), o.bursts ? "in bursts, once per load pass" : "spread evenly");
        std::printf(
            "latency: send to receive; CPU us/m: server CPU per delivered message; sends/m: datagrams "
            "the server sent per delivered message;\nup/down: bytes per player and second, UDP/IP "
            "headers included; KB/player: server memory\n\n");
        PrintHeader();
        for (int rooms : sizes) {
            o.threads = loadThreads > 0 ? loadThreads : std::max(2, (rooms + 199) / 200);
            o.threads = std::max(o.threads, (rooms + kRoomsPerLoadThread - 1) / kRoomsPerLoadThread);
            o.threads = std::min(o.threads, rooms);
            o.rooms = rooms;
            double rawCpu = 0;
            if (raw && rooms <= kRawRelayMaxRooms) {
                const LoadResult r = RunRaw(o);
                PrintRow(o, r);
                allJoined = allJoined && r.ok;
                const double relayed = static_cast<double>(r.statesReceived + r.callsReceived);
                rawCpu = relayed > 0 ? r.serverCpuSeconds / relayed : 0;
            }
            for (int n : nodes) {
                const LoadResult r = RunCluster(o, n, ticks.front());
                PrintRow(o, r);
                allJoined = allJoined && r.ok;
            }
            for (int n : loops) {
                if (rooms * 4 > kPlayersPerLoop * n) {
                    std::printf("brickstorm-server N=%-3d %6d  more players than %d loops take\n", n, rooms,
                                n);
                    continue;
                }
                std::vector<std::string> sweep = ticks;
                const bool split = sweep.size() > 1;
                if (split && sweep.front() != "0") sweep.insert(sweep.begin(), "0");
                for (int rep = 0; rep < reps; ++rep) {
                    double base50 = 0, base99 = 0;
                    for (const std::string& tickMs : sweep) {
                        const LoadResult r = RunOurs(o, n, tickMs);
                        PrintRow(o, r);
                        allJoined = allJoined && r.ok;
                        const double relayed = static_cast<double>(r.statesReceived + r.callsReceived);
                        if (rawCpu > 0 && relayed > 0)
                            std::printf("%-22s CPU per message, ours / raw relay: %.2f\n", "",
                                        r.serverCpuSeconds / relayed / rawCpu);
                        if (split && r.ok) {
                            std::vector<int32_t> latency = r.latencyUs;
                            const double p50 = Percentile(latency, 0.50), p99 = Percentile(latency, 0.99);
                            if (tickMs == "0") {
                                base50 = p50;
                                base99 = p99;
                            } else {
                                std::printf("%-22s tick %s ms, repetition %d: p50 %.3f ms = %.3f the tick's "
                                            "share + %.3f the rest; p99 %.3f ms = %.3f + %.3f\n",
                                            "", tickMs.c_str(), rep + 1, p50, p50 - base50, base50, p99,
                                            p99 - base99, base99);
                            }
                        }
                        if (scrape) {
                            Scrapes scrapes;
                            const LoadResult s = RunOurs(o, n, tickMs, &scrapes);
                            PrintRow(o, s);
                            std::printf("%-22s * /metrics scraped every second: %d scrapes of %zu bytes\n", "",
                                        scrapes.done, scrapes.bytes);
                            allJoined = allJoined && s.ok;
                        }
                    }
                }
            }
            std::fflush(stdout);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!allJoined) std::fprintf(stderr, "bench_net: not every player of every run got into its room\n");
    return allJoined ? 0 : 1;
}
