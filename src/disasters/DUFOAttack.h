#pragma once
// A stream of saucers across the map, from a start line to one end point,
// more and for longer as the stage grows. The master client picks the start
// positions; every client flies its own copies and judges their beams.

#include <vector>

#include <glm/vec3.hpp>

#include "core/Clock.h"
#include "core/DisasterBehaviour.h"
#include "core/Interval.h"
#include "disasters/DisasterCycle.h"

namespace bs {
class GameObject;
}

class DUFOAttack : public DisasterBehaviour {
public:
    static constexpr const char* kUfoResource = "UFO";
    static constexpr const char* kUfoTag = "UFO";
    static constexpr float kMinimumSpeed = 24.0f;
    static constexpr float kArrivalDistance = 2.0f;

    struct StageSettings {
        ClockLength length;
        float spawnPeriod = 2.1f;
    };
    // The attack of a stage: 1:50 and one saucer every 2.1 s at stage 1 up to
    // 4:30 and 1.1 s at stage 5; every other stage 1:35 and 2.1 s.
    static StageSettings ForStage(int stage);
    // The factor on a saucer's base speed: 1 up to stage 3, then stage / 2.
    static int SpeedFactor(int stage);

    DisasterCycle cycle{*this};
    bs::Ref<Norrin::Timers::Clock>& disasterClock = cycle.disasterClock;
    bs::Ref<Norrin::Timers::Clock>& buildClock = cycle.buildClock;
    bs::Ref<Norrin::Timers::Interval>& disasterInterval = cycle.spawner;
    bs::Ref<bs::GameObject> begin;  // centre of the start line
    bs::Ref<bs::GameObject> end;    // where every saucer flies to
    float beginAmplitudeX = 150.0f;
    float beginAmplitudeY = 30.0f;
    float maximumSpeed = 40.0f;
    bool test = false;
    bool testWithBuild = false;
    bool spawnUFO = false;
    bs::Ref<bs::net::NetworkIdentity> netView;

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void StartDisaster() override;
    void OnHostLeft() override { StopDisaster(); }
    void InitDisaster();
    void StopDisaster();

    // One spawner tick on the master client: a start position sent to every client.
    void SpawnUFO();
    void SpawnUFOCustomRPC(const bs::net::CallInfo& info, const std::vector<float>& position);
    void ClearUFOsRPC(const bs::net::CallInfo& info);
    // This client's copy of one saucer.
    bs::GameObject* CreateUFO(const glm::vec3& position);

private:
    bs::net::NetworkIdentity* View();
};
