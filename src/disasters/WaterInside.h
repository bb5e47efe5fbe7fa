#pragma once
// The underwater tint of the heads-up display: shown exactly while the water
// surface is above the player camera.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class Image;
}
class Water;

class WaterInside : public bs::Component {
public:
    bs::Ref<Water> water;
    bs::Ref<bs::Image> waterDensityImage;

    void OnFrame() override;
};
