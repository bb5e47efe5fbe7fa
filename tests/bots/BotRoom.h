#pragma once
// A room of bots (and idle players) on the in-process room server, every
// client with the whole "Gameplay" scene and a profile of its own, stepped on
// one virtual clock; it records what the host announced and who survived
// each stage. Shared by the bot tests and the bot benchmark.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/LoopbackWorld.h"

class BotBrain;

class BotRoom {
public:
    struct Stage {
        int stage = 0;
        std::string disaster;  // the title "Next Disaster" showed
        std::vector<std::string> survivors;
    };
    struct Player {
        bs::Context* ctx = nullptr;
        BotBrain* brain = nullptr;  // nullptr: an idle player that never touches the controls
        std::string nickname;
    };

    explicit BotRoom(int gameMode, const std::string& room = "bots");
    ~BotRoom();
    BotRoom(const BotRoom&) = delete;
    BotRoom& operator=(const BotRoom&) = delete;

    // A player joins and loads the match; skillLevel set: a bot at that level (-1 drawn).
    Player& Join(const std::string& nickname, std::optional<int> skillLevel, uint64_t seed);
    bs::LoopbackWorld& world() { return world_; }
    std::vector<std::unique_ptr<Player>>& players() { return players_; }
    // Stages the host ended so far.
    const std::vector<Stage>& stages() const { return stages_; }
    // Runs until that many stages ended or the game-time limit passed.
    bool RunStages(size_t count, double limitSeconds);
    // Runs until the condition holds; false when the game-time limit passed first.
    bool RunUntil(const std::function<bool()>& condition, double limitSeconds);
    // From the next stage on the host announces these disasters (class names) in turn
    // instead of drawing them, each through the match's own announcement.
    void PlayInTurn(std::vector<std::string> disasters);
    // One frame for everyone, with the turn applied.
    void Step();

private:
    void Listen(bs::Context& host);

    bs::LoopbackWorld world_;
    int gameMode_;
    std::string room_;
    std::filesystem::path folder_;
    std::vector<std::unique_ptr<Player>> players_;
    std::vector<Stage> stages_;
    std::string announced_;
    std::vector<std::string> turn_;
    size_t nextInTurn_ = 0;
    int seenStage_ = 0;
    std::vector<std::unique_ptr<struct SceneLoader>> loaders_;
};
