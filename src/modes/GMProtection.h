#pragma once
// The Protector mode: the players defend a shared object while disasters
// follow one another without pause. The controller borrows the driver's cycle
// through the two hand-overs (the start of a match, the end of a disaster) and
// the disaster operations it inherits. In any other mode it stays idle.
//
// A loss ends the running cycle for good: the running disaster is cut short,
// further losses are ignored until the next match's first disaster starts,
// the object is whole again and exactly one preparation runs; the stage carries on.
// The end of every disaster tells the room in a banner whether the cube held.

#include "core/Clock.h"
#include "core/DisasterBehaviour.h"
#include "core/ModeHandOver.h"
#include "platform/engine/Handle.h"

class Prop;
namespace bs::net {
class NetworkIdentity;
}

class GMProtection : public DisasterBehaviour, public ModeHandOver {
public:
    enum class DisasterFuncs { FUNC_PLAYER_DISASTER = 0, FUNC_OBJECTTARGET_DISASTER = 1, FUNC_DISABLED = 2 };
    static constexpr int kPreparationSeconds = 10;
    static constexpr const char* kCubeHeld = "The cube held";
    static constexpr const char* kCubeLost = "The cube was lost";
    // How long the banner of a disaster's end shows before the next preparation's banner.
    static constexpr double kResultSeconds = 3.5;

    bool test = true;  // no effect on the mode
    bs::Ref<bs::net::NetworkIdentity>
        protectingObject;          // a networked block with a Prop, inactive in the scene
    bool playersCanBuild = false;  // no effect on the mode
    DisasterFuncs disaster = DisasterFuncs::FUNC_OBJECTTARGET_DISASTER;  // no effect on the mode

    static GMProtection* GetGMProtection(bs::Context& ctx);

    bool IsModeActive() const override;
    void PrepareForNewMatch() override;
    void PrepareForNewDisaster();
    void StartNewDisaster();
    void EndMatch() override;
    bool AllPlayersDie() const;
    void StartDisaster() override {}
    void OnHostLeft() override {}

    // A disaster of this match is under way (master client).
    bool DisasterRunning() const { return disasterRunning_; }

    void OnCreate() override;
    void OnStart() override;

private:
    // One preparation clock at a time: a new one replaces the running one. Its banner shows at
    // once, or after the banner of the disaster's end (result) when there is one.
    void StartPreparation(void (GMProtection::*onEnd)(), const char* banner, const char* result);
    bs::Routine BannerAfterResult(const char* banner, int preparation);
    // The next disaster's preparation, after the banner of the last one's end when there is one.
    void PrepareNextDisaster(const char* result);
    void OnObjectDestroyed(Prop& prop);
    void RestoreObjectRPC(const bs::net::CallInfo& info);
    // Every client's copy whole again.
    void SendRestore();
    // Whole again and held in place, on this client's copy.
    void RestoreObject();
    Prop* ProtectedProp() const;

    bs::Ref<Norrin::Timers::Clock> preparation_;
    int preparations_ = 0;  // counts StartPreparation, so a late banner of a replaced one stays away
    bool disasterRunning_ = false;
    bool objectLost_ = false;
};
