#pragma once
// A disaster of the tests' own that follows the disaster contract on the
// common cycle: a build phase of 0:20 (Classic) or 0:10 (Ultra), a tinted
// hazard phase of 0:20, then the stop. One class per pool name, so that the
// driver finds a component of every class it can draw even before the game's
// own disasters are in the scene.

#include <cstddef>

#include "core/DisasterBehaviour.h"
#include "disasters/DisasterCycle.h"

inline constexpr ClockLength kTestBuildClassic{0, 20};
inline constexpr ClockLength kTestBuildUltra{0, 10};
inline constexpr ClockLength kTestHazard{0, 20};

template <size_t I>
class ContractDisaster : public DisasterBehaviour {
public:
    DisasterCycle cycle{*this};
    int starts = 0;  // StartDisaster calls that began a cycle

    void StartDisaster() override {
        if (cycle.StartBuildPhase(kTestBuildClassic, kTestBuildUltra, [this] { InitDisaster(); })) ++starts;
    }
    void OnHostLeft() override { cycle.StopTimers(); }

private:
    void InitDisaster() {
        SetScreenColor({0, 255, 23, 255});
        cycle.StartDisasterPhase(kTestHazard, [this] { StopDisaster(); });
    }
    void StopDisaster() {
        DisableScreenColor();
        cycle.Finish();
    }
};

namespace bs {
class Context;
}
// Adds a test disaster for every pool class that has no component in the scene.
void AddContractDisasters(bs::Context& ctx);
