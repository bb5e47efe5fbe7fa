#pragma once
// The heads-up compass: a dial whose letters "N", "E", "S" and "W" (its
// children of those names) stand on a ring and turn with the look, so the
// letter at the top is the way the player faces. North is the world's +z.

#include "platform/engine/Component.h"

namespace bs {
class Context;
}

class Compass : public bs::Component {
public:
    float radius = 30;  // canvas units from the dial's centre to each letter

    // The way the local player looks, in degrees about the up axis (0: north, 90: east).
    static float LookYaw(bs::Context& ctx);

    void OnStart() override { Place(); }
    void OnLateFrame() override { Place(); }

private:
    void Place();
};
