// Acid rain from stage 3 on (a drop every 0.2 s for 2:50) on the real gameplay scene, a host and a
// guest on the in-process room server: how many drops and puddles each client holds, how many
// networked objects the room keeps, and the wall time per game second of the whole room.
//
//   bench_match --benchmark_filter=AcidRain

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/DisasterBehaviour.h"
#include "core/DisasterRegistry.h"
#include "core/MultiTag.h"
#include "core/PlayerWaiter.h"
#include "disasters/DAcidRain.h"
#include "economy/LocalProfile.h"
#include "platform/engine/GameObject.h"
#include "platform/net/LoopbackTransport.h"
#include "platform/net/Network.h"
#include "support/LoopbackWorld.h"

namespace {

// Counts within one client's own scene, so the host and the guest are asked separately and their
// figures can differ.
size_t Tagged(bs::Context& ctx, const char* tag) {
    return MultiTag::FindMultiTagsContainingTag(ctx, tag).size();
}

// One iteration plays one whole shower: two clients join a room, the match cycle is taken out, the
// rain is switched on at the host, and the room is sampled every 10 game seconds. Each sample
// becomes a printed row, and the highest values become the benchmark's counters.
void BM_AcidRainStage3(benchmark::State& state) {
    namespace fs = std::filesystem;
    for (auto _ : state) {
        std::string pattern = (fs::temp_directory_path() / "bs-acidrain-XXXXXX").string();
        // mkdtemp writes the folder's unique name over the X's in place, so the pattern has to be
        // a mutable string.
        if (!mkdtemp(pattern.data())) return state.SkipWithError("no temporary folder");
        {
            // Lives in the inner block so that both clients and the server are gone before their
            // profile folder is removed below.
            bs::LoopbackWorld world(BRICKSTORM_ASSETS);
            for (int i = 0; i < 2; ++i) {
                bs::Context& c = world.AddClient("p" + std::to_string(i + 1), static_cast<uint64_t>(i + 1));
                LocalProfile::Open(c, fs::path(pattern) / ("profile" + std::to_string(i)));
                bs::LoopbackWorld::Net(c).SetNickname("Rain" + std::to_string(i + 1));
                // Both clients give the same room name and game mode, which is what brings them
                // together.
                if (!world.JoinRoom(c, "rain", {{"KEY_GAME_MODE", 0}})) return state.SkipWithError("no room");
                bs::LoopbackWorld::Net(c).LoadLevel("Gameplay");
            }
            world.Run(1.0, 1.0f / 30.0f);
            // The rain alone: no match cycle draws other disasters meanwhile.
            for (auto& c : world.Clients()) {
                // Each client has its own context, so the waiter has to go, and the stage has to
                // be set, on both.
                for (PlayerWaiter* waiter : c->FindObjectsOfType<PlayerWaiter>()) c->Destroy(waiter);
                DisasterBehaviour::stage(*c) = 3;
            }
            bs::Context& host = *world.Clients().front();
            bs::Context& guest = *world.Clients().back();
            // The cast is unchecked: the name must belong to a DAcidRain. A null result passes
            // through it and is caught on the next line.
            auto* rain = static_cast<DAcidRain*>(DisasterRegistry::Find(host, "DAcidRain"));
            if (!rain) return state.SkipWithError("no acid rain in the scene");
            // Set on the host's rain only; the guest's instance is left as it is.
            rain->test = true;
            std::printf("%6s %12s %12s %12s %12s %10s %14s %14s\n", "game s", "host drops", "host puddles",
                        "guest drops", "guest puddles", "objects", "guest scene", "wall ms/game s");
            size_t puddlesMax = 0, dropsMax = 0, objectsMax = 0;
            double wallMsMax = 0;
            // 17 samples, the last at 170 s, which is the 2:50 the rain lasts.
            for (int t = 10; t <= 170; t += 10) {
                const auto start = std::chrono::steady_clock::now();
                world.Run(10.0, 1.0f / 30.0f);
                // Divided by the 10 game seconds just played: 250 ms of wall time gives 25 ms per
                // game second.
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                        .count() /
                    10.0;
                // Taken from the server, so an object counts once for the room and not once per
                // client.
                const size_t objects = world.Server().Core().Stats().objects;
                std::printf("%6d %12zu %12zu %12zu %12zu %10zu %14zu %14.1f\n", t, Tagged(host, "Rain"),
                            Tagged(host, "Puddle"), Tagged(guest, "Rain"), Tagged(guest, "Puddle"), objects,
                            guest.Objects().size(), ms);
                std::fflush(stdout);
                // The larger of the two clients' counts, seen only at the 10 s marks; a peak
                // between two samples goes unrecorded.
                puddlesMax = std::max({puddlesMax, Tagged(host, "Puddle"), Tagged(guest, "Puddle")});
                dropsMax = std::max({dropsMax, Tagged(host, "Rain"), Tagged(guest, "Rain")});
                objectsMax = std::max(objectsMax, objects);
                wallMsMax = std::max(wallMsMax, ms);
            }
            state.counters["puddles_max"] = static_cast<double>(puddlesMax);
            state.counters["drops_max"] = static_cast<double>(dropsMax);
            state.counters["room_objects_max"] = static_cast<double>(objectsMax);
            state.counters["wall_ms_per_game_s_max"] = wallMsMax;
        }
        std::error_code ec;
        fs::remove_all(pattern, ec);
    }
}
// Fixed at one iteration, because the library would otherwise choose the number itself and could
// replay the whole shower.
BENCHMARK(BM_AcidRainStage3)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
