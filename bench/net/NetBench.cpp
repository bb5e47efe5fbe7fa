// bench_net: the room server against a naive raw ENet relay under the same load, then the
// micro benchmarks. Quick by default (a few seconds); the big run:
//   bench_net --rooms 1000 --seconds 20 --threads 8 --benchmark_filter=-
// Flags: --rooms N, --seconds S, --warmup S, --threads N, --rate HZ (state streams),
// --tick-ms MS (the server's service tick), --no-load (micro benchmarks only), plus Google
// Benchmark's own.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LoadRun.h"

namespace {

std::string SelfPath() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("/proc/self/exe");
}

}  // namespace

int main(int argc, char** argv) {
    bs::bench::LoadOptions o;
    bool load = true;
    std::string tickMs = "1";
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        auto value = [&]() { return i + 1 < argc ? std::atof(argv[++i]) : 0.0; };
        if (!std::strcmp(argv[i], "--raw-relay") && i + 1 < argc)
            return bs::bench::RunRawRelayServer(std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--rooms"))
            o.rooms = static_cast<int>(value());
        else if (!std::strcmp(argv[i], "--seconds"))
            o.seconds = value();
        else if (!std::strcmp(argv[i], "--warmup"))
            o.warmup = value();
        else if (!std::strcmp(argv[i], "--threads"))
            o.threads = static_cast<int>(value());
        else if (!std::strcmp(argv[i], "--rate"))
            o.stateHz = value();
        else if (!std::strcmp(argv[i], "--tick-ms") && i + 1 < argc)
            tickMs = argv[++i];
        else if (!std::strcmp(argv[i], "--no-load"))
            load = false;
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (load) {
        if (o.rooms < o.threads || o.rooms * 4 > 4095 * o.threads) {
            std::fprintf(
                stderr,
                "bench_net: --rooms must be at least --threads, and a thread takes 1023 rooms at most\n");
            return 2;
        }
        using bs::bench::ServerProcess;
        const uint16_t ourPort = bs::bench::FreeUdpPort();
        bs::bench::LoadResult ours, raw;
        {
            ServerProcess server(BRICKSTORM_BIN_DIR "/brickstorm-server",
                                 {"--bind", "127.0.0.1", "--port", std::to_string(ourPort), "--max-peers",
                                  "4095", "--max-peers-per-address", "4095", "--max-rooms", "100000",
                                  "--tick-ms", tickMs, "--log-level", "warn"});
            ours = bs::bench::RunLoad("brickstorm-server", o, ourPort, server, bs::bench::MakeRoomFleet);
        }
        const uint16_t rawPort = bs::bench::FreeUdpPort();
        {
            ServerProcess server(SelfPath(), {"--raw-relay", std::to_string(rawPort)});
            raw = bs::bench::RunLoad("raw ENet relay", o, rawPort, server, bs::bench::MakeRawFleet);
        }
        bs::bench::PrintResults(o, ours, raw);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
