#pragma once
// A drop-down list. A click opens the list of options below it (above when
// there is no room below); a touch on an option picks it and closes the
// list, a touch anywhere else only closes it.

#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Rect.h"

namespace bs {

class Dropdown : public Component, public PointerClickHandler {
public:
    std::vector<std::string> options;
    int value = 0;
    int fontSize = 24;
    bool interactable = true;
    glm::vec4 textColor{0.1f, 0.1f, 0.1f, 1.0f};
    glm::vec4 listColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 selectedColor{0.8f, 0.87f, 1.0f, 1.0f};
    Event<int> onValueChanged;

    // Picks an option (clamped to the options); runs onValueChanged when it changed.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    // The text of the chosen option, or "" without options.
    std::string CaptionText() const;
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& more);

    void Show();
    void Hide() { expanded_ = false; }
    bool IsExpanded() const { return expanded_; }
    // Screen rectangle of option i of the open list.
    Rect OptionScreenRect(int index);
    // The option under a screen point, or -1.
    int OptionAt(glm::vec2 screenPoint);
    // A touch while the list is open: picks or closes.
    void PressWhileExpanded(glm::vec2 screenPoint);

    void OnPointerClick(const PointerEventData& e) override;
    void OnDisable() override { expanded_ = false; }

private:
    int Clamp(int index) const;
    bool expanded_ = false;
};

}  // namespace bs
