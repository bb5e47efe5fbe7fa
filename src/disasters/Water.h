#pragma once
// A water volume: whatever enters it throws a splash sized after the entering
// object, and a player body that enters drowns (on its owner's client).

#include <glm/vec3.hpp>

#include "platform/engine/Component.h"

namespace bs {
class GameObject;
}

class Water : public bs::Component {
public:
    static constexpr const char* kSplashTemplate = "WaterSplash";

    void OnTriggerEnter(bs::Collider& other) override;
    void HandleContact(bs::GameObject& other);

    // The size of the splash an object makes: its scale, or 1.5 times the scale of
    // the block it belongs to; the ground's (100, 100, 100) counts as (1, 1, 1).
    static float SplashSize(const bs::GameObject& entering);
};
