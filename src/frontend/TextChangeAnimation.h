#pragma once
// Pops a text element (or replays its dialog's pop) whenever its text changes.

#include <string>

#include <glm/vec3.hpp>

#include "core/DialogAnimation.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class TextChangeAnimation : public bs::Component {
public:
    glm::vec3 fromScale{1.0f};
    float speed = 20.0f;
    bool useDialogAnimation = false;
    bs::Ref<DialogAnimation> dialogAnimation;

    void OnStart() override;
    void OnPhysicsStep() override;
    void StartAnimation();

private:
    std::string currentText;
    glm::vec3 toScale{1.0f};
    bool animation = false;
};
