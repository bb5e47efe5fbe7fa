#pragma once
// Eases an object towards one of two points, and back on request.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

class LerpAnimation : public bs::Component {
public:
    bs::Ref<bs::GameObject> pointA;
    bs::Ref<bs::GameObject> pointB;
    float speed = 8.0f;
    bool start = false;

    void OnFrame() override;

    void StartAnimation() { start = true; }
    void StopAnimation() { start = false; }
    // Aims at the other point; a target that is neither point stays.
    void Switch();
    // Without a target: 1 aims at pointB, 0 at pointA, and it starts.
    void SwitchAndStart(int defaultTarget);
    bs::GameObject* Target() const { return target.Get(); }

private:
    bs::Ref<bs::GameObject> target;
};
