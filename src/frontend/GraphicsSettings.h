#pragma once
// Aims the game at 60 frames per second.

#include "platform/engine/Component.h"

class GraphicsSettings : public bs::Component {
public:
    static constexpr int kFrameRate = 60;

    void OnStart() override;
};
