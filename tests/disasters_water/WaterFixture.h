#pragma once
// Clients playing the gameplay parts the water and weather disasters need
// (heads-up display, match, map, the four disasters), stepped by the virtual
// clock: one offline client alone in its room, or several clients of one room
// on the in-process server.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Context.h"
#include "platform/net/NetworkCallbacks.h"
#include "support/LoopbackWorld.h"

class DisasterManager;
class PlayerStatus;

// Places the parts of "Gameplay" that the disasters play in; withPlayer adds the player rig.
void AddWaterScene(bs::Context& ctx, bool withPlayer);
// The clock text the heads-up display shows.
std::string TimeText(bs::Context& ctx);
DisasterManager& Driver(bs::Context& ctx);
// Active objects carrying the multi-tag.
int CountTagged(bs::Context& ctx, const char* tag);

// One client alone in the offline room, with the given game mode.
class OfflineWater {
public:
    static constexpr float kDt = 1.0f / 60.0f;
    explicit OfflineWater(int gameMode, bool withPlayer = false);
    ~OfflineWater();
    bs::Context& ctx() { return *ctx_; }
    void Run(double seconds);
    // Frames until pred holds or limit seconds pass; false on timeout.
    bool RunUntil(const std::function<bool()>& pred, double limit);

private:
    std::unique_ptr<bs::Context> ctx_;
};

// Loads the gameplay parts once the room is joined, as the room connection does.
struct WaterSceneOnJoin : bs::net::NetworkCallbacks {
    WaterSceneOnJoin(bs::Context& c);
    void OnJoinedRoom() override;
    bs::Context& ctx;
};

// Two clients of one room on the in-process server, each with its character.
class WaterRoom {
public:
    explicit WaterRoom(int gameMode);
    bs::Context& host() { return *host_; }
    bs::Context& guest() { return *guest_; }
    // A third player who arrives now, after what the room has played so far.
    bs::Context& JoinLate(const std::string& name = "late");
    bs::LoopbackWorld& world() { return world_; }
    static PlayerStatus* LocalStatus(bs::Context& ctx);
    static std::vector<int> Alive(bs::Context& ctx);
    // Every dialog title opened so far on a client.
    std::vector<std::string>& Titles(bs::Context& ctx) {
        return &ctx == host_ ? hostTitles_ : &ctx == guest_ ? guestTitles_ : lateTitles_;
    }

private:
    bs::Context& Join(const std::string& name, int gameMode, std::vector<std::string>& titles);
    int gameMode_ = 0;

    std::vector<std::string> hostTitles_;
    std::vector<std::string> guestTitles_;
    std::vector<std::string> lateTitles_;
    std::vector<std::unique_ptr<WaterSceneOnJoin>> loaders_;
    bs::LoopbackWorld world_{BRICKSTORM_ASSETS};
    bs::Context* host_ = nullptr;
    bs::Context* guest_ = nullptr;
};
