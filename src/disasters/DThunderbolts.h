#pragma once
// Lightning for two minutes. The master client picks each strike point (one in
// six aimed at a player, one in six at a block), finds the ground under it with
// a downward ray and creates a networked bolt there, so every client sees the
// same bolt; the bolts remove themselves after their first contact.

#include <glm/vec3.hpp>

#include "core/Clock.h"
#include "core/DisasterBehaviour.h"
#include "core/Interval.h"
#include "disasters/DisasterCycle.h"

class DThunderbolts : public DisasterBehaviour {
public:
    static constexpr const char* thunderboltResource = "Thunderbolt";
    static constexpr float kRayLength = 1000.0f;

    DisasterCycle cycle{*this};
    bs::Ref<Norrin::Timers::Clock>& clock = cycle.disasterClock;
    bs::Ref<Norrin::Timers::Interval>& interval = cycle.spawner;
    float radius = 800.0f;  // spread of the free strikes around this object
    bool testDisaster = false;
    bool testDisasterWithTime = false;

    // Seconds between two strikes: 1.0 at stage 1, falling to 0.28 from stage 5.
    static float StrikePeriod(int stage);
    // 1:00 at stage 0, 2:00 from stage 1 on.
    static ClockLength DisasterLength(int stage);

    void StartDisaster() override;
    void OnHostLeft() override {}
    void InitDisaster();
    void StopDisaster();
    void OnFrame() override;

    // One spawner tick: a strike point, then the bolt under it.
    void Strike();
    // Creates a bolt where a downward ray from origin meets something; false when it meets nothing.
    bool StrikeFrom(const glm::vec3& origin);

private:
    glm::vec3 FreeOrigin();
};
