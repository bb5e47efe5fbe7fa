#pragma once
// Moves its object towards another scene object, whose position is read every
// physics step. When the target is gone the component removes itself and
// leaves the object where it is.

#include "core/Follower.h"
#include "platform/engine/Handle.h"

namespace bs {
class GameObject;
}

class FollowObject : public Follower {
public:
    bs::Ref<bs::GameObject> target;

    void OnPhysicsStep() override;
};
