#pragma once
// Leans the first-person hands against the horizontal look drag while the
// player stands still; adds the walking bob when it first becomes active.
// Keeps the gun in the lower right corner, under the Fire button and clear of
// every control, whatever the screen's shape.

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class GameObject;
class UIRect;
}  // namespace bs

class PlayerHands : public bs::Component {
public:
    glm::quat currentPos{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat newPos{1.0f, 0.0f, 0.0f, 0.0f};
    float speed = 1;

    void OnStart() override;
    void OnPhysicsStep() override;
    void OnLateFrame() override;
    // The joint whose place on screen is kept (the hand that holds the gun).
    void Keep(bs::GameObject* palm);
    // The gun in that hand, as drawn in the first-person view, or nullptr.
    bs::GameObject* HeldWeapon() const;

private:
    bs::Ref<bs::GameObject> palm_;
    bs::Ref<bs::UIRect> fireButton_;
};
