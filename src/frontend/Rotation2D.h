#pragma once
// Orbits an object about the world z axis around a target, staying upright.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

class Rotation2D : public bs::Component {
public:
    float speed = 0.0f;  // degrees per physics step
    bs::Ref<bs::GameObject> target;
    float radius = 2.0f;  // kept for scene data; the orbit keeps the distance it starts at

    void OnPhysicsStep() override;
};
