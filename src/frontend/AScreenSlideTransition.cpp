/*
 * Moves an element between its starting position and a point beyond a screen edge. OnStart works
 * out both points, StartTransition raises a flag, and OnPhysicsStep then moves the element towards
 * targetPos until it arrives, where it lowers the flag and lets Switch prepare the opposite leg.
 */
#include "frontend/AScreenSlideTransition.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/UIRect.h"

BS_COMPONENT(AScreenSlideTransition, [](bs::TypeBuilder<AScreenSlideTransition>& t) {
    t.Field("animation", &AScreenSlideTransition::animation)
        .Field("speed", &AScreenSlideTransition::speed)
        .Field("movimentation", &AScreenSlideTransition::movimentation)
        .Field("transition", &AScreenSlideTransition::transition)
        .Method("StartTransition", &AScreenSlideTransition::StartTransition)
        .Method("Switch", &AScreenSlideTransition::Switch);
});

namespace {
constexpr float kArrived = 0.00001f;
}

void AScreenSlideTransition::OnStart() {
    glm::vec3 p = transform().Position();
    defaultPos = glm::vec2(p.x, p.y);
    auto* rect = object().GetComponent<bs::UIRect>();
    glm::vec2 size = rect ? rect->Size() : glm::vec2(0.0f);
    const float screenW = static_cast<float>(Ctx().screen().width);
    const float screenH = static_cast<float>(Ctx().screen().height);
    // The hiding point lies half the element's size beyond the edge: a centred element 200 wide
    // sliding "ToLeft" goes to x = -100, so its right edge ends at 0. Without a UIRect the size
    // counts as zero.
    if (animation == "ToLeft")
        hidePos = {-size.x * 0.5f, defaultPos.y};
    else if (animation == "ToRight")
        hidePos = {screenW + size.x * 0.5f, defaultPos.y};
    else if (animation == "ToTop")
        hidePos = {defaultPos.x, screenH + size.y * 0.5f};
    else if (animation == "ToBottom")
        hidePos = {defaultPos.x, -size.y * 0.5f};
    else
        hidePos = glm::vec2(0.0f);
    targetPos = hidePos;
}

// transitionInt 0: the prepared leg hides the element; 1: it shows it again.
void AScreenSlideTransition::Switch() {
    if (transitionInt == 0) {
        transitionInt = 1;
        targetPos = defaultPos;
    } else {
        transitionInt = 0;
        targetPos = hidePos;
    }
}

void AScreenSlideTransition::OnPhysicsStep() {
    if (!transition) return;
    glm::vec3 p = transform().Position();
    glm::vec2 now(p.x, p.y);
    if (glm::distance(now, targetPos) <= kArrived) {
        // The leg is over: stay where it arrived (hidden stays hidden) and prepare the next one.
        transition = false;
        Switch();
        return;
    }
    const float dt = Ctx().time().DeltaTime();
    glm::vec2 next;
    if (movimentation == "MoveTowards") {
        glm::vec2 gap = targetPos - now;
        float len = glm::length(gap), step = speed * dt;
        next = len <= step ? targetPos : now + gap / len * step;
    } else {
        // Covers a share of the remaining gap, so the motion slows towards the end: speed 8 and a
        // 0.02 s step give 16%. The cap at 1 keeps a long step from overshooting.
        next = now + (targetPos - now) * std::min(1.0f, speed * dt);
    }
    // So close that a float step no longer moves it: it has arrived.
    if (next == now) next = targetPos;
    transform().SetPosition(glm::vec3(next, 0.0f));
}
