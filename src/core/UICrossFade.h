#pragma once
// Fades an element's graphic in from almost clear each time it is enabled.

#include "platform/engine/Component.h"

class UICrossFade : public bs::Component {
public:
    float seconds = 1.0f;
    float fromAlpha = 0.01f;
    float toAlpha = 1.0f;
    bool onStart = false;

    void OnEnable() override { Fade(); }
    void OnStart() override;
    void Fade();
};
