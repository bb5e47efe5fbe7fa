#pragma once
// The placement and numbers of one weapon template.

#include <glm/glm.hpp>

#include "platform/engine/Component.h"

class Weapon : public bs::Component {
public:
    glm::vec3 localPosition{0.0f};
    glm::vec3 rotation{0.0f, 90.0f, 90.0f};
    int bulletDamage = 10;
    int weaponAnimationType = 1;
    bool canHold = false;
    glm::vec3 cameraDepthLocalPosition{-1.08f, -0.647f, -0.25f};  // carried by the templates, not applied
};
