/*
 * Poses the joints each late frame from the animator's walk speed and death flag. OnStart must run
 * first, as it finds the animator and saves each joint's rest pose. OnLateFrame then advances
 * phase_, swing_ and fall_ and has Pose apply the angles on top of the saved rest, so errors do
 * not build up from frame to frame.
 */
#include "player/CharacterAnimation.h"

#include <algorithm>
#include <cmath>

#include "core/GameResources.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "player/EulerAngles.h"

BS_COMPONENT(CharacterAnimation, [](bs::TypeBuilder<CharacterAnimation>& t) {
    t.Field("hips", &CharacterAnimation::hips)
        .Field("leftLeg", &CharacterAnimation::leftLeg)
        .Field("rightLeg", &CharacterAnimation::rightLeg)
        .Field("leftArm", &CharacterAnimation::leftArm)
        .Field("rightArm", &CharacterAnimation::rightArm)
        .Field("swingAngle", &CharacterAnimation::swingAngle)
        .Field("stepsPerUnit", &CharacterAnimation::stepsPerUnit)
        .Field("fallSeconds", &CharacterAnimation::fallSeconds)
        .Field("lyingHipsHeight", &CharacterAnimation::lyingHipsHeight);
});

namespace {
using Words = GameResources::AnimatorWords;
constexpr float kTwoPi = 6.2831853f;
constexpr float kSwingEase = 10.0f;  // per second, toward the target swing
}  // namespace

void CharacterAnimation::OnStart() {
    animator_ = bs::Ref<bs::Animator>(object().GetComponent<bs::Animator>());
    // An unset joint keeps an empty reference, which Pose later skips, so a character may lack
    // some limbs.
    auto rest = [](const bs::Ref<bs::GameObject>& joint) {
        Rest r;
        r.joint = joint;
        if (bs::GameObject* j = joint.Get()) {
            r.rotation = j->transform().LocalRotation();
            r.position = j->transform().LocalPosition();
        }
        return r;
    };
    hips_ = rest(hips);
    leftLeg_ = rest(leftLeg);
    rightLeg_ = rest(rightLeg);
    leftArm_ = rest(leftArm);
    rightArm_ = rest(rightArm);
}

void CharacterAnimation::Pose(const Rest& rest, float pitchDegrees) const {
    if (bs::GameObject* j = rest.joint.Get())
        // About the parent's x axis: a limb swings forward and back however its own bone is turned.
        j->transform().SetLocalRotation(PlayerMath::Euler({pitchDegrees, 0, 0}) * rest.rotation);
}

void CharacterAnimation::OnLateFrame() {
    const bs::Animator* anim = animator_.Get();
    if (!anim) return;
    const float dt = Ctx().time().DeltaTime();
    const float speed = std::max(0.0f, anim->GetFloat(Words::WORD_WALK_SPEED));
    const bool dead = anim->GetBool(Words::WORD_DEATH);

    // Phase grows with distance walked: speed 5 at 0.4 cycles per unit gives two swings a second.
    // Wrapping at a full turn keeps the number small without a jump in the sine.
    phase_ = std::fmod(phase_ + speed * stepsPerUnit * kTwoPi * dt, kTwoPi);
    // Standing or dead, the target is zero, so the limbs ease back to rest instead of freezing in
    // mid-step.
    const float target = speed > 0 && !dead ? std::sin(phase_) * swingAngle : 0.0f;
    swing_ += (target - swing_) * std::clamp(dt * kSwingEase, 0.0f, 1.0f);
    Pose(leftLeg_, swing_);
    Pose(rightLeg_, -swing_);
    // Each arm swings against the leg on its own side.
    Pose(leftArm_, -swing_);
    Pose(rightArm_, swing_);

    // A fall time of zero or less completes the fall in one frame.
    const float step = fallSeconds > 0 ? dt / fallSeconds : 1.0f;
    // Clearing the death flag runs the fall backwards, so the body rises at the same pace.
    fall_ = std::clamp(fall_ + (dead ? step : -step), 0.0f, 1.0f);
    if (bs::GameObject* h = hips_.joint.Get()) {
        // Halfway through, the hips lean 45 degrees back and their height is midway between rest
        // and lyingHipsHeight.
        Pose(hips_, -90.0f * fall_);
        // Starts from the rest position, so only the height changes.
        glm::vec3 p = hips_.position;
        p.y = glm::mix(hips_.position.y, lyingHipsHeight, fall_);
        h->transform().SetLocalPosition(p);
    }
}
