#pragma once
// What FollowObject and FollowVector share: every physics step the object
// moves towards a goal, and once it is there (or close enough) it may be
// destroyed. Several followers on one object add their movements up. Acts on
// this client only.

#include <functional>

#include <glm/glm.hpp>

#include "platform/engine/Component.h"

namespace bs {
template <class C>
class TypeBuilder;
}

class Follower : public bs::Component {
public:
    bool instanctly = true;  // jump onto the goal each step instead of moving at speed
    float speed = 8.0f;      // units per second
    bool destroyObjectOnTargetOrDistance = false;
    float distanceForDestroy = 2.0f;
    // Runs when the component is destroyed, whether alone or with its object.
    std::function<void()> actionOnRemoval = [] {};

    void StartMoving() { start = true; }
    void StopMoving() { start = false; }

    void OnDestroy() override;

protected:
    // Moves (when started) and then checks for arrival, which it does even when stopped.
    void FollowStep(const glm::vec3& goal);

private:
    bool start = false;
};

template <class T>
void DescribeFollowerFields(bs::TypeBuilder<T>& t) {
    t.Field("instanctly", static_cast<bool T::*>(&T::instanctly));
    t.Field("speed", static_cast<float T::*>(&T::speed));
    t.Field("destroyObjectOnTargetOrDistance", static_cast<bool T::*>(&T::destroyObjectOnTargetOrDistance));
    t.Field("distanceForDestroy", static_cast<float T::*>(&T::distanceForDestroy));
}
