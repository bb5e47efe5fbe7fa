#pragma once
// Moves its object towards a fixed world position.

#include <glm/glm.hpp>

#include "core/Follower.h"

class FollowVector : public Follower {
public:
    glm::vec3 target{0.0f};

    void OnPhysicsStep() override;
};
