#pragma once
// Shakes an object in place for a moment (the padlock of a locked item).

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/engine/Component.h"

class ObjectShake : public bs::Component {
public:
    float shake_intensity = 0.3f;
    float seconds = 0.3f;
    glm::vec4 rotationAxis{0.0f, 0.0f, 1.0f, 0.0f};  // weights of the rotation's x, y, z, w
    bool test = false;

    void OnStart() override;
    void OnFrame() override;
    void Shake();
    void Shake(glm::vec4 axis);
    bool IsShaking() const { return temp_shake_intensity > 0; }

private:
    void Begin();
    bs::Routine StopAfterSeconds();

    glm::vec3 originPosition{0.0f};
    glm::quat originRotation{1, 0, 0, 0};
    float temp_shake_intensity = 0;
};
