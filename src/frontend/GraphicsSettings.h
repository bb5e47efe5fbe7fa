#pragma once
// Applies the player's settings as the menu starts: the frame cap (60 frames a second, or the
// 30 they chose) among them.

#include "platform/engine/Component.h"

class GraphicsSettings : public bs::Component {
public:
    void OnStart() override;
};
