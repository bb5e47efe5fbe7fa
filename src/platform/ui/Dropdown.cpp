/*
 * Keeps a list of options, a chosen index and an open flag. A click toggles the list, and a press
 * while it is open is matched against the option rectangles, which are derived from the element's
 * own screen rectangle, then closes the list and may change the value.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/UIRect.h"

namespace bs {

BS_COMPONENT(Dropdown, [](TypeBuilder<Dropdown>& t) {
    t.Field("options", &Dropdown::options)
        .Field("value", &Dropdown::value)
        .Field("fontSize", &Dropdown::fontSize)
        .Field("interactable", &Dropdown::interactable)
        .Field("textColor", &Dropdown::textColor)
        .Field("listColor", &Dropdown::listColor)
        .Field("selectedColor", &Dropdown::selectedColor)
        .Method("Show", &Dropdown::Show)
        .Method("Hide", &Dropdown::Hide);
});

int Dropdown::Clamp(int index) const {
    if (options.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValue(int index) {
    int next = Clamp(index);
    // Picking the current option again runs no handler.
    if (next == value) return;
    value = next;
    onValueChanged.Invoke(value);
}

void Dropdown::SetValueWithoutNotify(int index) {
    value = Clamp(index);
}

std::string Dropdown::CaptionText() const {
    if (options.empty()) return "";
    // Clamped here too, since value is a public field and can be out of range without passing
    // through SetValue.
    return options[static_cast<size_t>(Clamp(value))];
}

void Dropdown::ClearOptions() {
    options.clear();
    // Reset without running onValueChanged.
    value = 0;
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
}

void Dropdown::Show() {
    if (interactable && IsActiveAndEnabled() && !options.empty()) expanded_ = true;
}

Rect Dropdown::OptionScreenRect(int index) {
    UIRect* rect = object().GetComponent<UIRect>();
    if (!rect) return Rect{};
    Rect own = rect->ScreenRect();
    float rowsHeight = own.size.y * static_cast<float>(options.size());
    // Opens below when all rows fit there, and also when they fit on neither side.
    bool below = own.min.y - rowsHeight >= 0.0f ||
                 own.Max().y + rowsHeight > static_cast<float>(Ctx().screen().height);
    // Option 0 is next to the box either way. With a box 40 high at y = 100 and three options, 100
    // - 120 is negative, so given room above, the rows start at 140, 180 and 220.
    float y =
        below ? own.min.y - own.size.y * static_cast<float>(index + 1) : own.Max().y + own.size.y * index;
    return Rect{glm::vec2(own.min.x, y), own.size};
}

int Dropdown::OptionAt(glm::vec2 p) {
    for (int i = 0; i < static_cast<int>(options.size()); ++i)
        if (OptionScreenRect(i).Contains(p)) return i;
    return -1;
}

void Dropdown::PressWhileExpanded(glm::vec2 screenPoint) {
    int i = OptionAt(screenPoint);
    // The option is looked up first and the list closed before SetValue, so an onValueChanged
    // handler finds it closed and may open it again.
    Hide();
    if (i >= 0) SetValue(i);
}

void Dropdown::OnPointerClick(const PointerEventData&) {
    if (expanded_)
        Hide();
    else
        Show();
}

}  // namespace bs
