#pragma once
// The blizzard: after a build phase the master client fires gusts of wind
// across the map, most of them aimed at a random player, under a white-out
// tint; from the stage the scene names, some also fall from above round a
// player, so that walls stop the gusts but only a roof stops the snow. Every client flies the same gusts from the same start and end points;
// what a gust does to what it touches comes from the "Wind" template.

#include <vector>

#include <glm/vec3.hpp>

#include "core/DisasterBehaviour.h"
#include "disasters/DisasterCycle.h"
#include "platform/engine/GameObject.h"

namespace bs::audio {
class AudioSource;
}

class DBlizzard : public DisasterBehaviour {
public:
    static constexpr ClockLength kBuildClassic{1, 50};
    static constexpr ClockLength kBuildUltra{0, 30};
    static constexpr glm::u8vec4 kTint{255, 255, 255, 255};
    static constexpr uint8_t kTintAlpha = 165;
    static constexpr const char* kWindTemplate = "Wind";
    static constexpr const char* kWindTag = "Wind";
    static constexpr float kGustSpeed = 100.0f;
    static constexpr float kGustArrival = 2.0f;
    static constexpr float kAimHeight = 2.0f;  // above the aimed player's position

    bs::Ref<Norrin::Timers::Interval> spawnBlizzardInterval;
    bs::Ref<Norrin::Timers::Clock> blizzardClock;
    bs::Ref<bs::GameObject> targetPos;  // its z is where every gust ends
    bool test = false;                  // debug: run the disaster phase next frame
    bs::Ref<bs::audio::AudioSource> audioSource;
    // From this stage on, a share of the spawner's ticks also drops a gust straight down round a
    // random player: snow from above, which a roof stops and walls alone do not (0: never).
    int fallFromStage = 0;
    float fallShare = 0.02f;   // chance per tick
    float fallHeight = 24.0f;  // above the player's position, where the fall starts
    float fallSpread = 1.0f;   // how far from the player it may come down

    struct Gust {
        glm::vec3 start{0.0f};
        glm::vec3 end{0.0f};
    };

    void OnCreate() override;
    void OnFrame() override;

    void StartDisaster() override;
    void OnHostLeft() override {}

    // The next gust: a free one (one in four) or one aimed at a random player;
    // nothing when a gust should be aimed and there is no player.
    std::optional<Gust> NextGust();
    // A free gust from the two random unit-sphere points, or one aimed at a player at that position.
    Gust FreeGust(const glm::vec3& r, const glm::vec3& r2) const;
    Gust AimedGust(const glm::vec3& player, const glm::vec3& r) const;
    // A gust falling onto the ground round a player at that position; it ends under the feet.
    Gust FallingGust(const glm::vec3& player, const glm::vec3& r) const;

private:
    void InitDisaster();
    void SpawnTick();
    void StopDisaster();
    void SetSoundActive(bool active);
    float TargetDepth() const;
    void SpawnWindRPC(const bs::net::CallInfo& info, const std::vector<float>& start,
                      const std::vector<float>& end);
    void ClearRPC(const bs::net::CallInfo& info);

    DisasterCycle cycle_{*this};
};
