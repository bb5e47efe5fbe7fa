/*
 * Places the banner by the time since its last trigger, then deactivates it. OnCreate records the
 * resting place, OnFrame advances the clock, and RiseAt turns the time into a height above that
 * place.
 */
#include "core/TopAlertAnimation.h"

#include <algorithm>

#include "core/ModeManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/UIRect.h"

BS_COMPONENT(TopAlertAnimation, [](bs::TypeBuilder<TopAlertAnimation>& t) {
    t.Field("slideSeconds", &TopAlertAnimation::slideSeconds)
        .Field("holdSeconds", &TopAlertAnimation::holdSeconds)
        .Field("hiddenRise", &TopAlertAnimation::hiddenRise);
});

void TopAlertAnimation::OnCreate() {
    if (auto* rect = object().GetComponent<bs::UIRect>()) restingPosition_ = rect->anchoredPosition;
}

// With the default values, t = 0.125 gives 160 * 0.5 = 80; t = 3.3 leaves 0.05 after slide and
// hold, so 160 * 0.2 = 32.
float TopAlertAnimation::RiseAt(float t) const {
    // The lower limit keeps a slide time of zero from causing a division by zero.
    float slide = std::max(slideSeconds, 1e-4f);
    if (t < slide) return hiddenRise * (1.0f - t / slide);
    t -= slide + holdSeconds;
    if (t < 0.0f) return 0.0f;
    return hiddenRise * std::min(1.0f, t / slide);
}

void TopAlertAnimation::OnFrame() {
    auto* animator = object().GetComponent<bs::Animator>();
    if (animator && animator->ConsumeTrigger(ModeManager::TRIGGER_OPEN_TIME)) {
        // The frame that restarts the motion adds no time, so the banner begins at its full rise.
        elapsed_ = 0.0f;
        playing_ = true;
    } else if (playing_) {
        elapsed_ += Ctx().time().DeltaTime();
    }
    if (!playing_) return;
    if (auto* rect = object().GetComponent<bs::UIRect>()) {
        // The offset is added to the recorded place, not the current one, so it does not build up
        // over frames.
        rect->anchoredPosition = restingPosition_ + glm::vec2(0.0f, RiseAt(elapsed_));
        rect->Sync();
    }
    if (elapsed_ >= 2.0f * slideSeconds + holdSeconds) {
        playing_ = false;
        object().SetActive(false);
    }
}
