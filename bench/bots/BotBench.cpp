// Plays stages of every disaster in a room of the in-process room service and
// prints, per disaster and game mode, the share of stages survived by each of
// the room's kinds of player: two bots, a player who never touches the
// controls, and a novice bot that only ever builds a ring of walls without a
// roof. Each room plays one disaster from stage 1 on (back to 1 whenever
// nobody lives), so `--rooms R --stages M` plays R x M stages of each.
//
//   bench_bots [--mode Classic|Ultra|both] [--skill novice|average|expert|mix]
//              [--rooms R] [--stages M] [--seed N] [--only DClass] [--trace on]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BotRoom.h"
#include "bots/BotBrain.h"
#include "core/DisasterBehaviour.h"
#include "core/DisasterManager.h"
#include "core/GameResources.h"
#include "core/MultiTag.h"
#include "disasters/ColliderKill.h"
#include "disasters/HitCollider.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"

namespace {

enum Kind { kBots, kIdle, kWalls, kKinds };
const char* const kKindNames[kKinds] = {"bots", "idle", "walls"};

struct Tally {
    int stages = 0, maxStage = 0;
    int lived[kKinds] = {}, played[kKinds] = {};
    double seconds = 0;

    void Add(const Tally& t) {
        stages += t.stages;
        maxStage = std::max(maxStage, t.maxStage);
        for (int k = 0; k < kKinds; ++k) {
            lived[k] += t.lived[k];
            played[k] += t.played[k];
        }
        seconds += t.seconds;
    }
};

struct Options {
    std::vector<int> modes{GameResources::Game::Classic, GameResources::Game::Ultra};
    int skill = -1;  // -1: each bot drawn, as companion bots are
    int rooms = 2, stages = 5;
    uint64_t seed = 1;
    std::string only;
    bool trace = false;  // every hurt: who, where, by what, and which blocks stood round them
};

// What hurt a player: the nearest hazard volume to its body.
template <typename Hazard>
void Nearest(bs::Context& ctx, const glm::vec3& at, std::string& name, float& best) {
    for (Hazard* h : ctx.FindObjectsOfType<Hazard>()) {
        const float d = glm::length(h->transform().Position() - at);
        if (d < best) {
            best = d;
            name = h->object().Name();
        }
    }
}

void TraceHurt(bs::Context& ctx, const std::string& who, int before, int after) {
    const int stage = DisasterBehaviour::stage(ctx);
    PlayerController* pc = PlayerController::GetPlayerController(ctx);
    bs::GameObject* body = pc ? pc->CharacterObject() : nullptr;
    const glm::vec3 at = body ? body->transform().Position() : glm::vec3(0.0f);
    std::string hazard = "?";
    float best = 1e9f;
    Nearest<HitCollider>(ctx, at, hazard, best);
    Nearest<ColliderKill>(ctx, at, hazard, best);
    int low = 0, high = 0, roof = 0;  // blocks of the two rings round the feet, and above them
    for (MultiTag* tag : MultiTag::FindMultiTagsContainingTag(ctx, "Prop")) {
        const glm::vec3 p = tag->object().transform().Position() - at;
        if (std::fabs(p.x) > 3.2f || std::fabs(p.z) > 3.2f || p.y < -1.0f) continue;
        const bool over = std::fabs(p.x) < 1.2f && std::fabs(p.z) < 1.2f;
        if (over && p.y > 1.5f)
            ++roof;
        else if (p.y < 1.5f)
            ++low;
        else if (p.y < 3.5f)
            ++high;
        else
            ++roof;
    }
    std::printf(
        "  %6.1f s stage %d %-6s %3d -> %3d at (%.1f, %.1f, %.1f) by %s %.1f away; blocks %d+%d, above %d\n",
        ctx.time().Now(), stage, who.c_str(), before, after, at.x, at.y, at.z, hazard.c_str(), best, low,
        high, roof);
}

Tally Play(const char* disaster, int mode, const Options& o, uint64_t seed) {
    const auto start = std::chrono::steady_clock::now();
    BotRoom room(mode, std::string("bench ") + disaster);
    std::map<std::string, Kind> kinds;
    for (int i = 1; i <= 2; ++i) {
        const std::string name = "Bot " + std::to_string(i);
        room.Join(name, o.skill, seed + static_cast<uint64_t>(i));
        kinds[name] = kBots;
    }
    room.Join("Idle", std::nullopt, seed + 8);
    kinds["Idle"] = kIdle;
    room.Join("Walls", BotSkill::kNovice, seed + 9).brain->wallsOnly = true;
    kinds["Walls"] = kWalls;
    room.PlayInTurn({disaster});
    // The longest stage (a beam attack at stage 5 in Classic: three minutes of building and
    // four and a half of beams) lasts under eight minutes of game time.
    std::map<std::string, int> health;
    room.RunUntil(
        [&] {
            if (o.trace)
                for (const auto& p : room.players()) {
                    PlayerStatus* status = PlayerStatus::currentPlayerStatus(*p->ctx).Get();
                    if (!status) continue;  // between two characters
                    const int now = status->isDead ? 0 : status->health.Get();
                    auto [seen, fresh] = health.try_emplace(p->nickname, now);
                    if (!fresh && now < seen->second) TraceHurt(*p->ctx, p->nickname, seen->second, now);
                    seen->second = now;
                }
            return room.stages().size() >= static_cast<size_t>(o.stages);
        },
        600.0 * o.stages);
    Tally t;
    for (const BotRoom::Stage& s : room.stages()) {
        ++t.stages;
        t.maxStage = std::max(t.maxStage, s.stage);
        for (const auto& p : room.players()) {
            const Kind k = kinds[p->nickname];
            ++t.played[k];
            if (std::find(s.survivors.begin(), s.survivors.end(), p->nickname) != s.survivors.end())
                ++t.lived[k];
        }
    }
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return t;
}

std::string Share(const Tally& t, Kind k) {
    char cell[32];
    if (!t.played[k]) return "-";
    std::snprintf(cell, sizeof cell, "%d/%d %3.0f%%", t.lived[k], t.played[k],
                  100.0 * t.lived[k] / t.played[k]);
    return cell;
}

void Row(const char* name, const Tally& t) {
    std::printf("%-14s %6d %5d %14s %14s %14s %8.0f\n", name, t.stages, t.maxStage, Share(t, kBots).c_str(),
                Share(t, kIdle).c_str(), Share(t, kWalls).c_str(), t.seconds);
    std::fflush(stdout);
}

int SkillNamed(const char* name) {
    for (int level : {BotSkill::kNovice, BotSkill::kAverage, BotSkill::kExpert})
        if (BotSkill::Level(level).Name() == name) return level;
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* value = argv[i + 1];
        if (!std::strcmp(argv[i], "--mode")) {
            if (!std::strcmp(value, "Classic")) o.modes = {GameResources::Game::Classic};
            if (!std::strcmp(value, "Ultra")) o.modes = {GameResources::Game::Ultra};
        }
        if (!std::strcmp(argv[i], "--skill")) o.skill = SkillNamed(value);
        if (!std::strcmp(argv[i], "--rooms")) o.rooms = std::max(1, std::atoi(value));
        if (!std::strcmp(argv[i], "--stages")) o.stages = std::max(1, std::atoi(value));
        if (!std::strcmp(argv[i], "--seed")) o.seed = std::strtoull(value, nullptr, 10);
        if (!std::strcmp(argv[i], "--only")) o.only = value;
        if (!std::strcmp(argv[i], "--trace")) o.trace = !std::strcmp(value, "on");
    }
    bs::SetDefaultLogLevel(bs::LogLevel::Off);
    const std::string skill = o.skill < 0 ? "a mix of" : BotSkill::Level(o.skill).Name();
    for (int mode : o.modes) {
        std::printf(
            "%s: %d room(s) x %d stages per disaster; two bots (%s levels), an idle player, "
            "a novice with walls only\n",
            GameResources::Game::GAME_MODES[static_cast<size_t>(mode)], o.rooms, o.stages, skill.c_str());
        std::printf("%-14s %6s %5s %14s %14s %14s %8s\n", "disaster", "stages", "top", kKindNames[kBots],
                    kKindNames[kIdle], kKindNames[kWalls], "seconds");
        Tally all;
        for (const char* disaster : DisasterManager::disasters) {
            if (!o.only.empty() && o.only != disaster) continue;
            Tally kind;
            // Rooms of each mode draw apart, so that the two tables are not the same bots' luck twice.
            for (int r = 0; r < o.rooms; ++r)
                kind.Add(
                    Play(disaster, mode, o,
                         o.seed + 100u * static_cast<uint64_t>(r) + 1000u * static_cast<uint64_t>(mode)));
            Row(disaster, kind);
            all.Add(kind);
        }
        Row("all", all);
        std::printf("\n");
    }
    return 0;
}
