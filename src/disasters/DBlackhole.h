#pragma once
// Fifteen seconds of a black hole on every client. The master client switches
// the hole object on and off with one remote call; each client pulls its own
// copies of everything.

#include "core/DisasterBehaviour.h"
#include "disasters/BlackHole.h"
#include "disasters/DisasterCycle.h"

class DBlackhole : public DisasterBehaviour {
public:
    bs::Ref<BlackHole> blackHole;  // the hole object, inactive while no black hole runs
    DisasterCycle cycle{*this};

    void OnCreate() override;
    void StartDisaster() override;
    void OnHostLeft() override { StopDisaster(); }
    void InitDisaster();
    void StopDisaster();

    // Master client only: the hole on (true) or off on every client.
    void SetBlackhole(bool b);
    void SetBlackholeRPC(const bs::net::CallInfo& info, bool b);
};
