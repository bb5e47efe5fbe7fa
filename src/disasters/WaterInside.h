#pragma once
// The underwater tint of the heads-up display: shown exactly while the water
// surface is above the player camera, whose view then also fades into the
// tint's colour with distance, as murky water does.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class Camera;
class Image;
}  // namespace bs
class Water;

class WaterInside : public bs::Component {
public:
    bs::Ref<Water> water;
    bs::Ref<bs::Image> waterDensityImage;

    static constexpr float kFogDensity = 0.055f;  // per world unit: a roof 15 units off half gone

    void OnFrame() override;

private:
    bs::Ref<bs::Camera> fogged_;  // the camera this overlay fogs, while it does
};
