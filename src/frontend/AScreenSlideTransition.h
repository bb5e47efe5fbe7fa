#pragma once
// Slides an interface element off one edge of the screen and back: each
// StartTransition() runs one leg, the first hides it, the next shows it.

#include <string>

#include <glm/vec2.hpp>

#include "platform/engine/Component.h"

class AScreenSlideTransition : public bs::Component {
public:
    std::string animation = "ToBottom";  // "ToLeft", "ToRight", "ToTop", "ToBottom"
    float speed = 8.0f;
    std::string movimentation = "Lerp";  // or "MoveTowards"
    bool transition = false;

    void OnStart() override;
    void OnPhysicsStep() override;

    void StartTransition() { transition = true; }
    // Flips the prepared target without moving.
    void Switch();
    glm::vec2 HidePosition() const { return hidePos; }
    glm::vec2 TargetPosition() const { return targetPos; }

private:
    glm::vec2 defaultPos{0.0f};
    glm::vec2 hidePos{0.0f};
    glm::vec2 targetPos{0.0f};
    int transitionInt = 0;
};
