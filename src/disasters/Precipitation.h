#pragma once
// Rain during the acid rain and snow during the blizzard, as this client's
// player sees them: a field of falling particles around the player camera,
// each ending on the first roof or ground below where it was born, so that a
// shelter stays dry inside. Drawn only; the hazards themselves are the
// disasters' own objects. Clients without a display make none.

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class Precipitation : public bs::Component {
public:
    float area = 30;    // radius around the camera
    float height = 22;  // above the camera, where the particles are born
    float rainRate = 500;
    float snowRate = 260;

    void OnFrame() override;

private:
    enum class Kind { None, Rain, Snow };
    Kind Wanted() const;
    void Start(Kind kind);
    float Roll();  // in [0, 1)
    bs::Ref<bs::GameObject> field_;
    uint32_t dice_ = 12345u;
    Kind kind_ = Kind::None;
};
