/*
 * Moves its object each frame by a fraction of the way left to the point held in target, so the
 * motion slows as it gets near. OnFrame acts only while start is set and target resolves. Switch
 * changes nothing while target is empty, so the first target has to come from SwitchAndStart.
 */
#include "core/LerpAnimation.h"

#include <algorithm>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(LerpAnimation, [](bs::TypeBuilder<LerpAnimation>& t) {
    t.Field("pointA", &LerpAnimation::pointA)
        .Field("pointB", &LerpAnimation::pointB)
        .Field("speed", &LerpAnimation::speed)
        .Field("start", &LerpAnimation::start)
        .Method("StartAnimation", &LerpAnimation::StartAnimation)
        .Method("StopAnimation", &LerpAnimation::StopAnimation)
        .Method("Switch", &LerpAnimation::Switch)
        .Method("SwitchAndStart", &LerpAnimation::SwitchAndStart);
});

void LerpAnimation::OnFrame() {
    bs::GameObject* goal = target.Get();
    if (!start || !goal) return;
    // Capped at 1 so that a long frame lands on the goal instead of passing it: at speed 8, a
    // frame of 0.016 s covers about 13% of the remaining way, one of 0.125 s or more all of it.
    float k = std::min(1.0f, speed * Ctx().time().DeltaTime());
    glm::vec3 p = transform().Position();
    transform().SetPosition(p + (goal->transform().Position() - p) * k);
}

void LerpAnimation::Switch() {
    bs::GameObject* now = target.Get();
    if (!now) return;
    if (now == pointA.Get())
        target = pointB;
    else if (now == pointB.Get())
        target = pointA;
}

void LerpAnimation::SwitchAndStart(int defaultTarget) {
    bs::GameObject* now = target.Get();
    if (!now) {
        if (defaultTarget == 1) target = pointB;
        if (defaultTarget == 0) target = pointA;
        start = true;
    } else if (now == pointA.Get()) {
        target = pointB;
        start = true;
    } else if (now == pointB.Get()) {
        target = pointA;
    }
}
