/*
 * Remembers the starting position, then moves in a straight line towards a point offset from it
 * and returns to the start on arrival. The sides act as signs: with -1, 0 and an offset of 1000
 * the target lies 1000 to the left.
 */
#include "frontend/LoadingScreenMoviment.h"

#include <glm/geometric.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(LoadingScreenMoviment, [](bs::TypeBuilder<LoadingScreenMoviment>& t) {
    t.Field("horizontalSide", &LoadingScreenMoviment::horizontalSide)
        .Field("verticalSide", &LoadingScreenMoviment::verticalSide)
        .Field("speed", &LoadingScreenMoviment::speed)
        .Field("targetOffset", &LoadingScreenMoviment::targetOffset);
});

void LoadingScreenMoviment::OnStart() {
    defaultPosition = transform().Position();
}

void LoadingScreenMoviment::OnFrame() {
    const glm::vec3 target(defaultPosition.x + targetOffset * static_cast<float>(horizontalSide),
                           defaultPosition.y + targetOffset * static_cast<float>(verticalSide),
                           defaultPosition.z);
    const glm::vec3 at = transform().Position();
    const glm::vec3 gap = target - at;
    const float distance = glm::length(gap);
    // This check also keeps a zero distance out of the division below.
    if (distance <= 0.1f) return transform().SetPosition(defaultPosition);
    const float step = speed * Ctx().time().DeltaTime();
    // A step that would pass the target lands on it, and the next frame jumps back.
    transform().SetPosition(step >= distance ? target : at + gap / distance * step);
}
