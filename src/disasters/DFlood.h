#pragma once
// The flood: after a build phase a water plane rises by a fixed height on
// every client, stays up for the disaster clock and drops back at once. The
// flood itself harms nobody: the water carries a drowning volume.

#include <glm/vec3.hpp>

#include "core/DisasterBehaviour.h"
#include "disasters/DisasterCycle.h"
#include "platform/engine/GameObject.h"

class DFlood : public DisasterBehaviour {
public:
    static constexpr ClockLength kBuild{0, 22};
    static constexpr ClockLength kFlood{0, 20};

    bs::Ref<bs::GameObject> water;
    bool floodStarted = false;
    float speed = 2.0f;                  // smoothing rate of the rise, per second
    float targetAxisAmplitudeY = 30.0f;  // how far the water rises
    float defaultAxisY = 0.0f;           // the water's height at rest
    glm::vec3 targetPosition{0.0f};      // the water at full flood

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnLateFrame() override;

    void StartDisaster() override;
    void OnHostLeft() override;

private:
    void TakeRestHeight();
    void InitDisaster(const bs::net::CallInfo& info);
    void StopDisaster(const bs::net::CallInfo& info);
    void SendOwn(const bs::proto::Call<>& call);
    void PutWaterAtRest();

    DisasterCycle cycle_{*this};
    bool restTaken_ = false;
    int surfaceShown_ = -1;  // whether the water's meshes are drawn; -1: not decided yet
};
