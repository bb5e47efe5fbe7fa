/*
 * Moves an element at constant speed between two points that OnStart derives from its starting
 * position. OnFrame heads for the point curDir selects and flips curDir on getting close to it.
 */
#include "frontend/ArrowAnimation.h"

#include <glm/geometric.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(ArrowAnimation, [](bs::TypeBuilder<ArrowAnimation>& t) {
    t.Field("direction", &ArrowAnimation::direction)
        .Field("amplitude", &ArrowAnimation::amplitude)
        .Field("speed", &ArrowAnimation::speed)
        .Field("curDir", &ArrowAnimation::curDir);
});

namespace {
constexpr float kTurnDistance = 0.1f;
}

void ArrowAnimation::OnStart() {
    glm::vec3 p = transform().Position();
    // Starting at x = 100 with amplitude 2, the arrow travels between 102 and 98.
    if (direction == 1) {
        directionVec = {p.x + amplitude, p.y};
        otherDirectionVec = {p.x - amplitude, p.y};
    } else if (direction == 0) {
        directionVec = {p.x, p.y + amplitude};
        otherDirectionVec = {p.x, p.y - amplitude};
    }
}

void ArrowAnimation::OnFrame() {
    glm::vec3 p = transform().Position();
    glm::vec2 now(p.x, p.y);
    glm::vec2 goal = curDir == 0 ? directionVec : otherDirectionVec;
    glm::vec2 gap = goal - now;
    float len = glm::length(gap), step = speed * Ctx().time().DeltaTime();
    // Landing exactly on the goal when the step would reach it prevents overshooting, and also
    // avoids dividing by a zero length.
    now = len <= step ? goal : now + gap / len * step;
    transform().SetPosition(glm::vec3(now, 0.0f));
    if (glm::distance(now, directionVec) <= kTurnDistance) curDir = 1;
    if (glm::distance(now, otherDirectionVec) <= kTurnDistance) curDir = 0;
}
