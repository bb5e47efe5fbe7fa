#pragma once
// Procedural animation of the blocky characters: legs and arms swing while
// "Speed_f" is above zero, and the body falls over on its back while "Death_b"
// is set. It reads the animator of its own object.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class Animator;
class GameObject;
}  // namespace bs

class CharacterAnimation : public bs::Component {
public:
    bs::Ref<bs::GameObject> hips;
    bs::Ref<bs::GameObject> leftLeg;
    bs::Ref<bs::GameObject> rightLeg;
    bs::Ref<bs::GameObject> leftArm;
    bs::Ref<bs::GameObject> rightArm;
    float swingAngle = 35;      // degrees at full walking speed
    float stepsPerUnit = 0.4f;  // swing cycles per unit walked
    float fallSeconds = 0.6f;
    float lyingHipsHeight = 0.35f;

    // 0 standing, 1 lying on the back.
    float FallProgress() const { return fall_; }
    // The current swing of the legs in degrees (left leg forward is positive).
    float Swing() const { return swing_; }

    void OnStart() override;
    void OnLateFrame() override;

private:
    struct Rest {
        bs::Ref<bs::GameObject> joint;
        glm::quat rotation{1, 0, 0, 0};
        glm::vec3 position{0.0f};
    };
    void Pose(const Rest& rest, float pitchDegrees) const;

    bs::Ref<bs::Animator> animator_;
    Rest hips_, leftLeg_, rightLeg_, leftArm_, rightArm_;
    float phase_ = 0;
    float swing_ = 0;
    float fall_ = 0;
};
