#pragma once
// An acid drop: when it lands on anything but a spared object, the master
// client leaves a growing puddle on top of what it touched and the drop ends.
// A surface keeps one puddle per cell of a puddle's size: a new puddle takes
// the place of the one already lying in its cell, so a long storm does not
// pile up hundreds of them. On other clients the puddle comes through the room
// and the drop just ends where it lands.

#include <string>

#include <glm/vec3.hpp>

#include "platform/engine/Component.h"

namespace bs {
class GameObject;
}

class RainCollider : public bs::Component {
public:
    static constexpr float kLevelBand = 0.5f;  // puddles closer in height lie on the same surface

    std::string puddleResource = "AcidPuddle";

    void OnTriggerEnter(bs::Collider& other) override;
    void HandleContact(bs::GameObject& other);

private:
    // Removes, through the room, this client's puddles lying in the cell of a new one at `at`.
    void ClearCell(const glm::vec3& at, float cellSize);
};
