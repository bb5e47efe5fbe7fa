#include "disasters/StormTiming.h"

#include <algorithm>

namespace {
// A stage below 1 never reaches a running disaster; treat it as 1 rather than divide by zero.
int Running(int stage) {
    return std::max(stage, 1);
}
}  // namespace

ClockLength StormTiming::PhaseLength(int stage) {
    return {std::min(Running(stage), 2), 50};
}

float StormTiming::AcidRainPeriod(int stage) {
    return std::max(0.2f, static_cast<float>(2 / Running(stage)));
}

float StormTiming::BlizzardPeriod(int stage) {
    return std::max(0.05f, 0.2f / static_cast<float>(Running(stage)));
}
