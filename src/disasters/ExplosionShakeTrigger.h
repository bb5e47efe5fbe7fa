#pragma once
// On an explosion object: shakes every active camera once when the object
// first becomes active, the harder the nearer (0.3 units at the explosion,
// nothing from 40 units on). Cameras tagged "IgnoreExplosion" are spared.

#include "platform/engine/Component.h"

class ExplosionShakeTrigger : public bs::Component {
public:
    static constexpr float kReach = 40.0f;
    static constexpr float kMaxShake = 0.3f;
    static constexpr float kDuration = 1.0f;

    void OnStart() override;
    // The shake of a camera at that distance.
    static float ShakeAt(float distance);
};
