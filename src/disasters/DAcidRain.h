#pragma once
// Acid rain: after a build phase the master client drops acid over a wide
// area around the component, faster as the stage grows, under a green tint.
// Every client creates the same drops; a drop that lands (on the master
// client) leaves a growing networked puddle. The drop, puddle and their
// hazard volumes come from template data.

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/DisasterBehaviour.h"
#include "disasters/DisasterCycle.h"

class DAcidRain : public DisasterBehaviour {
public:
    static constexpr ClockLength kBuildClassic{1, 0};
    static constexpr ClockLength kBuildUltra{0, 20};
    static constexpr glm::u8vec4 kTint{0, 255, 23, 255};
    static constexpr const char* kDropTemplate = "Acid";
    static constexpr const char* kRainTag = "Rain";
    static constexpr const char* kPuddleTag = "Puddle";

    // Horizontal spread of the drops. Our arena is 140 units across inside its walls: a spread of
    // hundreds would drop nearly all the rain outside it; this keeps it over the build area.
    float radius = 16.0f;
    bool test = false;  // debug: run the disaster phase next frame
    bs::Ref<Norrin::Timers::Clock> rainInterval;
    bs::Ref<Norrin::Timers::Interval> rainSpawnInterval;

    void OnCreate() override;
    void OnFrame() override;

    void StartDisaster() override;
    void OnHostLeft() override;

    // Where the next drop starts: spread by radius around the component, at its height.
    glm::vec3 NextDropPosition();

private:
    void InitDisaster();
    void SpawnTick();
    void StopDisaster();
    void SpawnRainRPC(const bs::net::CallInfo& info, const std::vector<float>& position);
    void ClearRPC(const bs::net::CallInfo& info);

    DisasterCycle cycle_{*this};
};
