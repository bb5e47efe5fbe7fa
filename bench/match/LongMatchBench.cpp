// Two players left in a match for game hours on the in-process room server, the real gameplay
// scene and its disasters: what a room holds (networked objects, each with a view id, and the
// store for late joiners), what each client's scene holds, and the process's memory must stay
// bounded, so a room can play for days. Figures are printed per game hour.
//
//   bench_match --hours 6

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "economy/LocalProfile.h"
#include "platform/net/LoopbackTransport.h"
#include "platform/net/Network.h"
#include "support/LoopbackWorld.h"

namespace {

// Set by main before the benchmarks run, since a benchmark function receives nothing but its
// State.
double g_hours = 1.0;

// Finds a line such as "VmRSS:   123456 kB" and returns 123456: the offset 6 skips the label, and
// atol skips the blanks and stops before the unit. Returns 0 when there is no such line.
long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

// Plays the match in steps of one game minute and updates the maxima after each, so growth between
// two printed hours still shows in the counters. Server and clients share this process, so the
// memory figure covers them all.
void BM_LongMatch(benchmark::State& state) {
    namespace fs = std::filesystem;
    for (auto _ : state) {
        std::string pattern = (fs::temp_directory_path() / "bs-longmatch-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return state.SkipWithError("no temporary folder");
        {
            bs::LoopbackWorld world(BRICKSTORM_ASSETS);
            for (int i = 0; i < 2; ++i) {
                bs::Context& c = world.AddClient("p" + std::to_string(i + 1), static_cast<uint64_t>(i + 1));
                LocalProfile::Open(c, fs::path(pattern) / ("profile" + std::to_string(i)));
                bs::LoopbackWorld::Net(c).SetNickname("Long" + std::to_string(i + 1));
                if (!world.JoinRoom(c, "long", {{"KEY_GAME_MODE", 0}})) return state.SkipWithError("no room");
                bs::LoopbackWorld::Net(c).LoadLevel("Gameplay");
            }
            size_t objectsMax = 0, replayMax = 0, sceneMax = 0;
            // Read once both clients are in the room, so that joining does not count as growth.
            const long rssStart = ResidentKilobytes();
            std::printf("%6s %10s %12s %14s %10s\n", "hour", "objects", "replay KB", "scene objects",
                        "RSS MB");
            // Cut to whole minutes: 1.5 hours gives 90 passes but a single printed row, at minute
            // 60; the last 30 minutes reach only the maxima. Below one minute nothing is played
            // and the maxima stay 0.
            for (int minute = 1; minute <= static_cast<int>(g_hours * 60); ++minute) {
                world.Run(60.0, 1.0f / 30.0f);
                const auto stats = world.Server().Core().Stats();
                // The first client's scene stands for both.
                const size_t scene = world.Clients().front()->Objects().size();
                objectsMax = std::max(objectsMax, stats.objects);
                replayMax = std::max(replayMax, stats.replayBytes);
                sceneMax = std::max(sceneMax, scene);
                if (minute % 60 == 0) {
                    std::printf("%6d %10zu %12.1f %14zu %10.1f\n", minute / 60, stats.objects,
                                stats.replayBytes / 1024.0, scene, ResidentKilobytes() / 1024.0);
                    std::fflush(stdout);
                }
            }
            state.counters["objects_max"] = static_cast<double>(objectsMax);
            state.counters["replay_KB_max"] = static_cast<double>(replayMax) / 1024.0;
            state.counters["scene_objects_max"] = static_cast<double>(sceneMax);
            // Both readings are signed, so a process that shrank reports a negative growth.
            state.counters["RSS_MB_growth"] = static_cast<double>(ResidentKilobytes() - rssStart) / 1024.0;
        }
        std::error_code ec;
        fs::remove_all(pattern, ec);
    }
}
BENCHMARK(BM_LongMatch)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

// Takes out --hours and its value before the benchmark library parses the rest. With "--hours 6
// --benchmark_filter=LongMatch", g_hours becomes 6 and only the program name and the filter are
// passed on.
int main(int argc, char** argv) {
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        // The value must follow as its own argument; a trailing --hours without one is passed on
        // like any other argument.
        if (std::strcmp(argv[i], "--hours") == 0 && i + 1 < argc) {
            g_hours = std::atof(argv[++i]);
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
