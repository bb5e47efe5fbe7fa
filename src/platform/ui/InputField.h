#pragma once
// A one-line text field. A click focuses it; while focused it takes the text
// typed this frame, Backspace removes the last character, Return (or a press
// anywhere else) ends the edit. It draws its own text or placeholder.

#include <string>

#include <glm/vec4.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/ui/Pointer.h"

namespace bs {

class InputField : public Component, public PointerClickHandler {
public:
    std::string text;
    int characterLimit = 0;  // 0: no limit
    std::string placeholder;
    int fontSize = 24;
    glm::vec4 textColor{0.1f, 0.1f, 0.1f, 1.0f};
    glm::vec4 placeholderColor{0.5f, 0.5f, 0.5f, 1.0f};
    bool interactable = true;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    bool IsFocused() const { return focused_; }
    void ActivateInputField();
    // Ends the edit: runs onEndEdit with the text.
    void DeactivateInputField();
    // Replaces the text (cut to the limit); runs onValueChanged when it changed.
    void SetText(const std::string& value);

    void OnPointerClick(const PointerEventData& e) override;
    void OnFrame() override;
    void OnDisable() override;

private:
    bool focused_ = false;
};

}  // namespace bs
