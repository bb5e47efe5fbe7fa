/*
 * Edits a line of text while focused. Each frame the key input is applied to a copy of the text,
 * which SetText cleans, cuts to the limit and stores, running onValueChanged if it differs. Losing
 * focus, by Return, disabling or another field's activation, runs onEndEdit.
 */
#include "platform/ui/InputField.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Utf8.h"

namespace bs {

BS_COMPONENT(InputField, [](TypeBuilder<InputField>& t) {
    t.Field("text", &InputField::text)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("placeholder", &InputField::placeholder)
        .Field("fontSize", &InputField::fontSize)
        .Field("textColor", &InputField::textColor)
        .Field("placeholderColor", &InputField::placeholderColor)
        .Field("interactable", &InputField::interactable)
        .Method("ActivateInputField", &InputField::ActivateInputField)
        .Method("DeactivateInputField", &InputField::DeactivateInputField);
});

namespace {
// The limit counts code points, not bytes, so a cut never splits a character: "añbc" with limit 3
// becomes "añb", which is 4 bytes. A limit of 0 or less means none.
std::string CutToLimit(const std::string& value, int limit) {
    std::string clean = CleanTypedText(value);
    if (limit <= 0) return clean;
    std::string out;
    size_t n = 0;
    for (char32_t cp : DecodeUtf8(clean)) {
        if (n++ >= static_cast<size_t>(limit)) break;
        AppendUtf8(out, cp);
    }
    return out;
}
}  // namespace

void InputField::ActivateInputField() {
    if (!interactable || !IsActiveAndEnabled() || focused_) return;
    // One field takes the keyboard at a time.
    for (InputField* other : Ctx().FindObjectsOfType<InputField>())
        if (other != this && other->focused_) other->DeactivateInputField();
    focused_ = true;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the handler runs, so a handler that deactivates the field again does not run
    // onEndEdit twice.
    focused_ = false;
    onEndEdit.Invoke(text);
}

void InputField::SetText(const std::string& value) {
    std::string next = CutToLimit(value, characterLimit);
    if (next == text) return;
    text = std::move(next);
    onValueChanged.Invoke(text);
}

void InputField::OnPointerClick(const PointerEventData&) {
    ActivateInputField();
}

void InputField::OnFrame() {
    if (!focused_) return;
    Input& in = Ctx().input();
    std::string next = text;
    // Backspace comes before the typed text, so in a full field both in one frame replace the last
    // character. One SetText for both means at most one onValueChanged.
    if (in.GetKeyDown("Backspace")) PopCodepoint(next);
    next += in.TypedText();
    SetText(next);
    // Checked after SetText, so onEndEdit gets the characters typed in this same frame.
    if (in.GetKeyDown("Return") || in.GetKeyDown("Keypad Enter")) DeactivateInputField();
}

void InputField::OnDisable() {
    DeactivateInputField();
}

}  // namespace bs
