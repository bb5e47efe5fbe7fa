/*
 * Animates the scale in two legs towards defaultScale, which is first the overshoot and then the
 * object's own size. Enabling calls Init, which sets the start size and the delay routine; the
 * routine only raises the start flag, and the physics step does the moving.
 */
#include "core/DialogAnimation.h"

#include <glm/geometric.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Canvas.h"

BS_COMPONENT(DialogAnimation, [](bs::TypeBuilder<DialogAnimation>& t) {
    t.Field("delay", &DialogAnimation::delay)
        .Field("speed", &DialogAnimation::speed)
        .Field("initialOffset", &DialogAnimation::initialOffset)
        .Field("mOffset", &DialogAnimation::mOffset);
});

namespace {

// Returns the target itself on the last step, so that the caller's exact comparison with it
// succeeds.
glm::vec3 MoveTowards(glm::vec3 from, glm::vec3 to, float maxStep) {
    glm::vec3 gap = to - from;
    float distance = glm::length(gap);
    if (distance <= maxStep || distance == 0.0f) return to;
    return from + gap / distance * maxStep;
}

}  // namespace

void DialogAnimation::OnCreate() {
    // Must be read before Init shrinks the scale, as the second leg ends here.
    realDefaultScale = transform().LocalScale();
}

void DialogAnimation::Init() {
    glm::vec3 s = transform().LocalScale();
    // With an own scale of 1 and the default offsets, the pop runs from 0.9 to 1.1 and back to 1.
    defaultScale = s + glm::vec3(mOffset);
    initialScale = s + glm::vec3(mOffset - initialOffset);
    transform().SetLocalScale(initialScale);
    StopRoutine(routine_);
    routine_ = StartRoutine(StartAfterDelay());
}

bs::Routine DialogAnimation::StartAfterDelay() {
    co_await bs::Wait(delay);
    start = true;
}

void DialogAnimation::OnPhysicsStep() {
    if (!start) return;
    glm::vec3 s = MoveTowards(transform().LocalScale(), defaultScale, speed * Ctx().time().DeltaTime());
    transform().SetLocalScale(s);
    // The overshoot is reached: from now on it shrinks back to its own size.
    if (s == defaultScale) defaultScale = realDefaultScale;
}

void DialogAnimation::OnDisable() {
    transform().SetLocalScale(defaultScale);
    StopRoutine(routine_);
    routine_ = {};
    // Cleared so that the next enabling waits out its delay again.
    start = false;
}

float DialogAnimation::GetScale(int width, int height, glm::vec2 scalerReferenceResolution,
                                float scalerMatchWidthOrHeight) {
    return bs::Canvas::ScaleFor(glm::vec2(width, height), scalerReferenceResolution,
                                scalerMatchWidthOrHeight);
}
