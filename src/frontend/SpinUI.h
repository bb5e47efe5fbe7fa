#pragma once
// Turns an element about its own z axis, steadily (a loading wheel).

#include "platform/engine/Component.h"

class SpinUI : public bs::Component {
public:
    float speed = 5.0f;      // degrees per second
    float direction = 1.0f;  // 1 or -1

    void OnFrame() override;
};
