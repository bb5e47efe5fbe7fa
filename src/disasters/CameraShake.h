#pragma once
// Shakes a camera for a while by random offsets, then removes itself. Several
// shakes on one camera run side by side and add up.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

class CameraShake : public bs::Component {
public:
    bs::Ref<bs::GameObject> camTransform;  // whose transform shakes; its own object when empty
    float shakeDuration = 2.0f;            // seconds of shake left
    float shakeAmount = 0.7f;              // radius of each frame's random offset
    float decreaseFactor = 1.0f;           // how fast shakeDuration runs down

    void OnCreate() override;
    void OnFrame() override;
};
