#pragma once
// A tap on a scene object (within reach of the player camera) raises the
// release event of the object's WorldTouchReceiver.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class Camera;
}

class WorldTouchInput : public bs::Component {
public:
    float minDistance = 12;
    bs::Ref<bs::Camera> camera;  // carried by scene data; taps always come through the player camera

    void OnFrame() override;
};
