/*
 * Runs several clients in one loopback world and records the stages the host finished. Join gives
 * a client its own profile, a SceneLoader that loads the match once the room is entered, and a bot
 * if a level was given. The first player to join counts as the host: Listen fills stages_ from its
 * log, and Step overrides its draw once PlayInTurn has set a list. RunUntil and RunStages drive
 * Step and need at least one joined player.
 */
#include "BotRoom.h"

#include <unistd.h>

#include <stdexcept>

#include "bots/BotBrain.h"
#include "core/DisasterBehaviour.h"
#include "core/DisasterManager.h"
#include "core/GameResources.h"
#include "economy/LocalProfile.h"
#include "economy/SharedPrefsManager.h"
#include "platform/engine/Log.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkCallbacks.h"

struct SceneLoader : bs::net::NetworkCallbacks {
    explicit SceneLoader(bs::Context& c) : ctx(c) {}
    void OnJoinedRoom() override { bs::net::Network::Of(ctx)->LoadLevel("Gameplay"); }
    bs::Context& ctx;
};

BotRoom::BotRoom(int gameMode, const std::string& room)
    : world_(BRICKSTORM_ASSETS), gameMode_(gameMode), room_(room) {
    // mkdtemp writes the unique name over the X's in place, so the pattern has to be a writable
    // string.
    std::string pattern = (std::filesystem::temp_directory_path() / "bs-bots-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    folder_ = pattern;
}

BotRoom::~BotRoom() {
    // Profiles are closed while their folder still exists; the error code keeps a failed removal
    // from throwing out of the destructor.
    for (auto& p : players_) LocalProfile::Close(*p->ctx);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

BotRoom::Player& BotRoom::Join(const std::string& nickname, std::optional<int> skillLevel, uint64_t seed) {
    bs::Context& c = world_.AddClient(nickname, seed);
    if (!LocalProfile::Start(c, folder_ / ("profile" + std::to_string(players_.size()))))
        throw std::runtime_error("no profile for " + nickname);
    SharedPrefsManager::Nickname(c, nickname);
    bs::net::Network& net = bs::LoopbackWorld::Net(c);
    net.SetNickname(nickname);
    loaders_.push_back(std::make_unique<SceneLoader>(c));
    net.AddCallbacks(loaders_.back().get());
    auto player = std::make_unique<Player>();
    player->ctx = &c;
    player->nickname = nickname;
    if (skillLevel) player->brain = BotBrain::Attach(c, *skillLevel);
    // players_ is empty only while the first player joins, so just one log is read, from before
    // that client enters the room.
    if (players_.empty()) Listen(c);
    if (!world_.JoinRoom(c, room_, {{GameResources::Keys::KEY_GAME_MODE, gameMode_}}))
        throw std::runtime_error(nickname + " did not join");
    players_.push_back(std::move(player));
    return *players_.back();
}

void BotRoom::Listen(bs::Context& host) {
    host.log().AddListener([this, &host](bs::LogLevel, const std::string& line) {
        const std::string next = "dialog: Next Disaster / ";
        const std::string survivors = "dialog: Survivors / ";
        if (line.rfind(next, 0) == 0) {
            announced_ = line.substr(next.size());
            while (!announced_.empty() && announced_.back() == ' ') announced_.pop_back();
        } else if (line.rfind(survivors, 0) == 0 && !announced_.empty()) {
            // A survivors line counts only after an announcement; clearing announced_ below keeps
            // a repeated line from adding a second stage.
            Stage s;
            s.stage = DisasterBehaviour::stage(host);
            s.disaster = announced_;
            std::string names = line.substr(survivors.size());
            size_t at = 0;
            // For "[HOST] Bot 1\nBot 2\n" this stores "Bot 1" and "Bot 2": the seven-character tag
            // is cut, and at moves two characters past each break until it reaches the end.
            while (at < names.size()) {  // names end with a line break, written as "\n"
                size_t end = names.find("\\n", at);
                std::string name = names.substr(at, end == std::string::npos ? std::string::npos : end - at);
                if (name.rfind("[HOST] ", 0) == 0) name = name.substr(7);
                if (!name.empty()) s.survivors.push_back(name);
                if (end == std::string::npos) break;
                at = end + 2;
            }
            stages_.push_back(s);
            announced_.clear();
        }
    });
}

void BotRoom::PlayInTurn(std::vector<std::string> disasters) {
    turn_ = std::move(disasters);
    nextInTurn_ = 0;
}

void BotRoom::Step() {
    world_.Step();
    if (turn_.empty() || players_.empty()) return;
    // A new stage was raised: during its five-second countdown the announcement is
    // still to come, so the host's choice can be put in place of the draw.
    bs::Context& hostCtx = *players_.front()->ctx;
    DisasterManager* host = DisasterManager::GetDisasterManager(hostCtx);
    const int stage = DisasterBehaviour::stage(hostCtx);
    // seenStage_ stays unchanged while there is no manager, so the stage is still taken up once
    // one exists.
    if (!host || stage == seenStage_) return;
    seenStage_ = stage;
    if (stage == 0) return;
    // The list wraps round: two names are picked as 0, 1, 0, 1.
    host->currentDisasters = {turn_[nextInTurn_++ % turn_.size()]};
    host->SetCurrentDisastersMethod(host->currentDisasters);
}

bool BotRoom::RunUntil(const std::function<bool()>& condition, double limitSeconds) {
    const double end = players_.front()->ctx->time().Now() + limitSeconds;
    // The condition is tested before the clock, so one that already holds returns true without a
    // step.
    while (!condition()) {
        if (players_.front()->ctx->time().Now() >= end) return false;
        Step();
    }
    return true;
}

bool BotRoom::RunStages(size_t count, double limitSeconds) {
    return RunUntil([&] { return stages_.size() >= count; }, limitSeconds);
}
