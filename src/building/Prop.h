#pragma once
// A block: a networked object held in place by a kinematic rigid body, with
// two health values that hazards lower on every client's own copy. The values
// never travel; only their consequences do: a buffered call makes the block
// loose everywhere (late joiners included), and removal always goes through
// the owner, the only client allowed to destroy it in the room.

#include <functional>

#include "core/MatchBlock.h"
#include "platform/engine/Component.h"

namespace bs {
class GameObject;
namespace net {
class NetworkIdentity;
}
}  // namespace bs

class Prop : public bs::Component, public MatchBlock {
public:
    static constexpr const char* kDestroyFx = "DestroyFx";

    float kinematicHealth = 100.0f;
    float generalHealth = 400.0f;
    float defaultKinematicHealth = 0.0f;
    float defaultGeneralHealth = 0.0f;
    // Set by a mode that must not lose its block; the block then stays at 0 health.
    std::function<void(Prop&)> onDieEvent;

    float KinematicHealth() const { return kinematicHealth; }
    // At 0 or below the block falls on every client.
    void KinematicHealth(float value);
    float GeneralHealth() const { return generalHealth; }
    // At 0 or below the block is removed (or its on-die handler is told).
    void GeneralHealth(float value);
    void SetEventOnDie(std::function<void(Prop&)> handler) { onDieEvent = std::move(handler); }

    // What hazards do to it.
    void Wreck() override { GeneralHealth(0); }
    void Batter(int damage) override;
    void Burn(int damage) override { GeneralHealth(GeneralHealth() - static_cast<float>(damage)); }

    // This copy falls, and so does every other copy, now and for later joiners.
    void MakeLooseEverywhere();

    // The Prop of a block object, or nullptr when the object is no block.
    static Prop* Of(bs::GameObject& object);

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void DisableKinematixRPC(int ignored);
    void DestroyxRPC(int ignored);
    void MakeLoose();
    void TakeDefaults();
    bs::net::NetworkIdentity* Identity() const;

    bool defaultsTaken_ = false;
    bool looseSent_ = false;
};
