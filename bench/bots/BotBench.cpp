// Plays M stages of each disaster in "Ultra" with three bots and one idle
// player in a room of the in-process room service, a fresh room per disaster
// (so every disaster runs stages 1 to M unless nobody survives), and prints
// per disaster the share of bot-stages the bots survived next to the share
// the idle player survived.
//
//   bench_bots [--stages M] [--level 0|1|2] [--mode Classic|Ultra] [--seed N] [--only DClass]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BotRoom.h"
#include "bots/BotBrain.h"
#include "core/DisasterManager.h"
#include "core/GameResources.h"
#include "platform/engine/Log.h"

namespace {

struct Tally {
    int botStages = 0, botSurvived = 0, idleStages = 0, idleSurvived = 0, stages = 0, maxStage = 0;
};

Tally Play(const char* disaster, int stages, int level, int mode, uint64_t seed) {
    BotRoom room(mode, std::string("bench ") + disaster);
    for (int i = 1; i <= 3; ++i)
        room.Join("Bot " + std::to_string(i), level, seed + static_cast<uint64_t>(i));
    room.Join("Idle", std::nullopt, seed + 9);
    room.PlayInTurn({disaster});
    // The longest stage (a beam attack at stage 5) lasts under six minutes of game time.
    room.RunStages(static_cast<size_t>(stages), 400.0 * stages);
    Tally t;
    for (const BotRoom::Stage& s : room.stages()) {
        ++t.stages;
        t.maxStage = std::max(t.maxStage, s.stage);
        for (const auto& p : room.players()) {
            const bool lived =
                std::find(s.survivors.begin(), s.survivors.end(), p->nickname) != s.survivors.end();
            if (p->brain) {
                ++t.botStages;
                t.botSurvived += lived ? 1 : 0;
            } else {
                ++t.idleStages;
                t.idleSurvived += lived ? 1 : 0;
            }
        }
    }
    return t;
}

double Share(int part, int whole) {
    return whole ? 100.0 * part / whole : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    int stages = 4, level = BotSkill::kAverage, mode = GameResources::Game::Ultra;
    uint64_t seed = 1;
    std::string only;  // one disaster class alone
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--stages")) stages = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--level")) level = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--mode")) mode = std::strcmp(argv[i + 1], "Classic") ? 1 : 0;
        if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
        if (!std::strcmp(argv[i], "--only")) only = argv[i + 1];
    }
    bs::SetDefaultLogLevel(bs::LogLevel::Off);
    std::printf("bots at the %s level, %s, %d stages per disaster\n", BotSkill::Level(level).Name().c_str(),
                GameResources::Game::GAME_MODES[static_cast<size_t>(mode)], stages);
    std::printf("%-14s %7s %10s %12s %12s %9s\n", "disaster", "stages", "top stage", "bots lived",
                "idle lived", "seconds");
    for (const char* disaster : DisasterManager::disasters) {
        if (!only.empty() && only != disaster) continue;
        const auto start = std::chrono::steady_clock::now();
        const Tally t = Play(disaster, stages, level, mode, seed);
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-14s %7d %10d %5d/%-3d%3.0f%% %5d/%-3d%3.0f%% %9.1f\n", disaster, t.stages, t.maxStage,
                    t.botSurvived, t.botStages, Share(t.botSurvived, t.botStages), t.idleSurvived,
                    t.idleStages, Share(t.idleSurvived, t.idleStages), secs);
        std::fflush(stdout);
    }
    return 0;
}
