/*
 * Moves an object towards a goal handed in by the subclass, then tests for arrival.
 */
#include "core/Follower.h"

#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"

namespace {

// Two positions closer than this are the same position.
constexpr float kVectorTolerance = 0.00001f;

glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    const glm::vec3 gap = to - from;
    const float distance = glm::length(gap);
    // Returning the goal itself prevents overshoot: at speed 8 and a 0.02 s step, maxStep is 0.16,
    // so a gap of 0.1 ends exactly on it. The zero test keeps the division below defined.
    if (distance <= maxStep || distance == 0.0f) return to;
    return from + gap / distance * maxStep;
}

}  // namespace

void Follower::OnDestroy() {
    if (!actionOnRemoval) return;
    // The action may replace itself.
    auto action = actionOnRemoval;
    action();
}

void Follower::FollowStep(const glm::vec3& goal) {
    bs::Transform& t = transform();
    glm::vec3 position = t.Position();
    if (start) {
        position = instanctly ? goal : MoveTowards(position, goal, speed * Ctx().time().FixedDeltaTime());
        t.SetPosition(position);
    }
    // Measured after the move, so arrival can destroy the object within the same step.
    const float distance = glm::distance(position, goal);
    if (destroyObjectOnTargetOrDistance && (distance < kVectorTolerance || distance <= distanceForDestroy))
        Ctx().Destroy(&object());
}
