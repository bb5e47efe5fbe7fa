#pragma once
// An acid drop: when it lands on anything but a spared object, the master
// client leaves a growing puddle on top of what it touched and the drop ends.
// On other clients the drop falls on until the rain is cleared.

#include <string>

#include "platform/engine/Component.h"

namespace bs {
class GameObject;
}

class RainCollider : public bs::Component {
public:
    std::string puddleResource = "AcidPuddle";

    void OnTriggerEnter(bs::Collider& other) override;
    void HandleContact(bs::GameObject& other);
};
