#pragma once
// A tool of the Protector mode's scene: marks the point of the world that the
// player touches, by moving a marker object there.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class Camera;
class GameObject;
}  // namespace bs

class GM_DisasterSpawner : public bs::Component {
public:
    bs::Ref<bs::Camera> camera;
    bs::Ref<bs::GameObject> markObject;

    void OnFrame() override;
};
