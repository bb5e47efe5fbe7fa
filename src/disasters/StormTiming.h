#pragma once
// The stage rules of the two spawner storms: how long their hazard lasts and
// how often they spawn. The stage is 1 or more while a disaster runs.

#include "disasters/DisasterCycle.h"

namespace StormTiming {

// min(stage, 2) minutes and 50 seconds: 1:50 at stage 1, 2:50 from stage 2 on.
ClockLength PhaseLength(int stage);
// max(0.2, 2 / stage) with an integer division: 2 s, 1 s, then 0.2 s.
float AcidRainPeriod(int stage);
// max(0.05, 0.2 / stage): 0.2 s at stage 1 down to 0.05 s from stage 4 on.
float BlizzardPeriod(int stage);

}  // namespace StormTiming
