#pragma once
// The short pop-in of a dialog: it grows from a little below its own size to a
// little above it, then settles at its own size.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/Component.h"

class DialogAnimation : public bs::Component {
public:
    float delay = 0.0f;  // seconds before the pop starts
    glm::vec3 realDefaultScale{1.0f};
    glm::vec3 defaultScale{1.0f};
    glm::vec3 initialScale{1.0f};
    float speed = 3.0f;  // scale units per second
    float initialOffset = 0.2f;
    float mOffset = 0.1f;
    bool start = false;

    void OnCreate() override;
    void OnEnable() override { Init(); }
    void OnPhysicsStep() override;
    void OnDisable() override;

    void Init();
    // The scale of a canvas that matches width (0) or height (1) of its reference resolution.
    static float GetScale(int width, int height, glm::vec2 scalerReferenceResolution,
                          float scalerMatchWidthOrHeight);

private:
    bs::Routine StartAfterDelay();
    bs::RoutineId routine_;
};
