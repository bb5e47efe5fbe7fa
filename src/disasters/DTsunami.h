#pragma once
// The tsunami: after a build phase the host sends a wave across the map from
// its start to a target point. There is no disaster clock: the hazard lasts as
// long as the wave's journey, and whatever the wave carries (a killing or a
// drowning volume) does the harm. Only the host moves the wave; its position
// reaches the other clients through the wave's own network identity.

#include <glm/vec3.hpp>

#include "core/DisasterBehaviour.h"
#include "disasters/DisasterCycle.h"
#include "platform/engine/GameObject.h"

class DTsunami : public DisasterBehaviour {
public:
    static constexpr ClockLength kBuildClassic{0, 20};
    static constexpr ClockLength kBuildUltra{0, 10};
    static constexpr float kArrivalDistance = 4.0f;

    bool canUse = false;  // this client drives the wave (the host only)
    bs::Ref<bs::GameObject> tsunamiInstance;
    bs::Ref<bs::GameObject> tsunamiTargetPosition;
    float tsunamiSpeed = 14.0f;
    bool startTsunamiDisplacement = false;  // the wave is travelling
    bool testTrigger = false;               // debug: drive and start the wave next frame
    bs::Ref<Norrin::Timers::Clock> buildInterval;

    // Where the wave is put back after a tsunami, shared by every tsunami of this client.
    static glm::vec3& defaultTsunamiPosition(bs::Context& ctx);

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

    void StartDisaster() override;
    void OnHostLeft() override {}

private:
    struct Shared {
        glm::vec3 defaultTsunamiPosition{0.0f};
    };

    bool IsHost() const;
    void ShowArrivalClock(float distanceLeft);
    int shownSeconds_ = -1;
    void StartWave();
    void MoveWave(bs::GameObject& wave);
    void SetTsunamiActive(const bs::net::CallInfo& info, bool active);
    void RestoreRPC(const bs::net::CallInfo& info);

    DisasterCycle cycle_{*this};
};
