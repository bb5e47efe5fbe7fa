#pragma once
// The disaster survival match of the modes Classic and Ultra (and the cycle the
// Protector mode borrows). The master client decides everything: it waits for
// a second player, counts down, draws a disaster, announces and starts it, and
// when the disaster ends lists the survivors, rewards them and starts the next
// cycle. Every client keeps its own copy of the match state (stage, alive
// players, current disasters, build permission), kept in step by buffered
// remote calls so that a late joiner rebuilds it by replay.

#include <array>
#include <string>
#include <vector>

#include <glm/ext/vector_uint4_sized.hpp>

#include "core/Interval.h"
#include "core/NorrinBehaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetTypes.h"

namespace bs {
class Button;
class RawImage;
}  // namespace bs

class DisasterBehaviour;

class DisasterManager : public NorrinBehaviour {
public:
    // The pool a cycle draws from; DMeteor, DPlague and DTornado are never drawn.
    static constexpr std::array<const char*, 7> disasters = {
        "DTsunami", "DAcidRain", "DThunderbolts", "DUFOAttack", "DFlood", "DBlackhole", "DBlizzard"};
    static constexpr int kAnnouncementCount = 5;

    int counter = kAnnouncementCount;  // the announcement countdown
    bs::Ref<Norrin::Timers::Interval> alertInterval;
    bool testTrigger = false;  // debug: the master client starts a disaster at once
    std::vector<std::string> currentDisasters;
    std::vector<bs::net::Player> alivePlayers;
    bs::Ref<Norrin::Timers::Interval> playerCheckingInterval;
    bs::Ref<bs::GameObject> walls;  // the block wall, up between disasters
    bs::Ref<bs::GameObject> waitingDialog;
    bs::Ref<bs::GameObject> waitingDialogBackground;
    bs::Ref<bs::RawImage> screenColorRawImage;  // the full-screen tint the disasters colour
    bs::Ref<bs::Button> leaveTurretButton;
    bs::Ref<bs::Button> turretFireButton;
    int stage = 0;
    bool clockPrepared = false;  // the first countdown has started
    // The build permission as last received; the local build tool follows it.
    bool canBuild = false;
    bool canSpawnProp = false;

    static DisasterManager* GetDisasterManager(bs::Context& ctx);

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    // ---- senders (any client) ----
    void SetStageMethod(int stage);
    void SetCanBuild(bool b);
    void SetCanSpawnProp(bool b);
    void SetScreenColor(const glm::u8vec4& color);
    void DisableScreenColor();
    void SetBlockWallEnabled(bool b);
    void Respawn();
    void RestorePlayerListMethod();
    void SetCurrentDisastersMethod(const std::vector<std::string>& names);

    // ---- the cycle ----
    int GetStage() const { return stage; }
    std::vector<std::string> RandomDisaster();
    void TriggerDisaster(DisasterBehaviour& disasterBehaviour);
    void TriggerDisaster(const std::string& disaster);
    void StartNewDisaster();
    void AlertDisaster();
    void OnDisasterStop();
    void PrepareClock();
    void HideWaitingDialog();
    // The "Next Disaster" text: each title followed by one blank.
    std::string DisasterTitles() const;
    // The "Survivors" text: one line per alive player, the master's marked "[HOST] ".
    std::string SurvivorsText() const;
    // Rewards the local player for every current disaster when listed alive.
    void RewardLocalPlayerIfAlive();

private:
    void RegisterHandlers();
    void AnnouncementTick();
    void PurgeAlivePlayers();
    bs::Routine BuildToEscape();

    void SetStage(const bs::net::CallInfo& info, int stage);
    void RestorePlayerList(const bs::net::CallInfo& info, const std::vector<int>& actors);
    void SetCurrentDisasters(const bs::net::CallInfo& info, const std::vector<std::string>& names);
    void LeaveList(const bs::net::CallInfo& info, int playerID);
    void RespawnRPC(const bs::net::CallInfo& info);
    void CheckLocalPlayerWon(const bs::net::CallInfo& info);
    void RewardPlayersWithDisasterEnd(const bs::net::CallInfo& info);
    void SetBlockWall(const bs::net::CallInfo& info, bool b);
    void SetCanBuildRPC(const bs::net::CallInfo& info, bool b);
    void SetCanSpawnPropRPC(const bs::net::CallInfo& info, bool b);
    void SetScreenColorRPC(const bs::net::CallInfo& info, const bs::net::ByteArray& color);
    void DisableScreenColorRPC(const bs::net::CallInfo& info);
    void OpenInventory(const bs::net::CallInfo& info);

    // Sends a call on the driver's own identity (a warning when it has none).
    template <class... A, class... U>
    void SendOwn(const bs::proto::Call<A...>& call, bs::net::Target target, U&&... args);
};
