#pragma once
// The top banner's motion: each "OpenTime" trigger of its animator slides the
// banner down from above the screen edge, holds it, slides it back up and
// hides it. A new trigger restarts the whole motion.

#include <glm/vec2.hpp>

#include "platform/engine/Component.h"

class TopAlertAnimation : public bs::Component {
public:
    float slideSeconds = 0.25f;
    float holdSeconds = 3.0f;
    float hiddenRise = 160.0f;  // canvas units above its resting place when hidden

    void OnCreate() override;
    void OnFrame() override;

    bool Playing() const { return playing_; }
    // Seconds since the motion (re)started.
    float Elapsed() const { return elapsed_; }

private:
    // How far above its resting place the banner is at time t of the motion.
    float RiseAt(float t) const;

    glm::vec2 restingPosition_{0.0f};
    float elapsed_ = 0.0f;
    bool playing_ = false;
};
