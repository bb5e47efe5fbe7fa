/*
 * Drives a text field with simulated touches, keys and typed text, and checks the UTF-8 decoder
 * directly. A touch or ActivateInputField() gives the field the keyboard; typed text then reaches
 * it when a frame runs, and Return, a touch elsewhere or another field's activation takes the
 * keyboard away. The fixture's listeners record each reported change and each finished edit, so
 * tests can check the order and number of events as well as the text.
 */
#include "UiFixture.h"

#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Utf8.h"

using bs::InputField;

namespace {

class InputFieldTest : public UiTest {
protected:
    InputFieldTest() {
        bs::GameObject* o = Element("Nickname", {640, 400}, {300, 50});
        o->AddComponent<bs::Image>();
        field = o->AddComponent<InputField>();
        field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
        field->onEndEdit.AddListener([this](const std::string& s) { ends.push_back(s); });
    }
    // Runs a frame after adding the text, so the field has taken it before the test looks.
    void Type(const char* text) {
        ctx.input().AddTypedText(text);
        Frames();
    }
    InputField* field = nullptr;
    std::vector<std::string> changes, ends;
};

}  // namespace

TEST_F(InputFieldTest, TypingGoesIntoTheFieldOnlyAfterItIsTouched) {
    Type("ignored");
    EXPECT_EQ(field->text, "");
    Tap({640, 400});
    ASSERT_TRUE(field->IsFocused());
    Type("Bob");
    Type("by");
    EXPECT_EQ(field->text, "Bobby");
    // One report per batch of typed text, not one per letter.
    EXPECT_EQ(changes, (std::vector<std::string>{"Bob", "Bobby"}));
    Key("Backspace", true);
    Key("Backspace", false);
    EXPECT_EQ(field->text, "Bobb");
    Key("Return", true);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ends, std::vector<std::string>{"Bobb"});
}

TEST_F(InputFieldTest, ATouchElsewhereEndsTheEdit) {
    Tap({640, 400});
    Type("Ann");
    // The field spans 490 to 790 across and 375 to 425 up, so this point is well outside it.
    Tap({100, 100});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ends, std::vector<std::string>{"Ann"});
    Type("x");
    EXPECT_EQ(field->text, "Ann");
}

TEST_F(InputFieldTest, TheLimitCountsCharactersAndBackspaceRemovesAWholeOne) {
    // Four characters are five bytes here, since é takes two. A limit in bytes would cut é in
    // half.
    field->characterLimit = 4;
    field->ActivateInputField();
    Type(
        "Jos\xC3\xA9"
        "phine");  // "José" + more: cut at four characters, not bytes
    EXPECT_EQ(field->text, "Jos\xC3\xA9");
    // Both bytes of é must go together, or a broken sequence would stay in the text.
    Key("Backspace", true);
    EXPECT_EQ(field->text, "Jos");
}

TEST_F(InputFieldTest, ControlCharactersAndBrokenBytesNeverReachTheText) {
    field->ActivateInputField();
    // The literal is split because d is a hex digit and would be read as part of the \x1b escape.
    Type(
        "a\nb\tc\x1b"
        "d\xFF");
    EXPECT_EQ(field->text, "abcd\xEF\xBF\xBD");  // the broken byte shows as a replacement mark
}

TEST_F(InputFieldTest, OneFieldHasTheKeyboardAtATime) {
    auto* other = Element("Room", {640, 200}, {300, 50})->AddComponent<InputField>();
    field->ActivateInputField();
    // Activating by code takes focus from the first field too, with no touch involved.
    other->ActivateInputField();
    EXPECT_FALSE(field->IsFocused());
    EXPECT_TRUE(other->IsFocused());
    Type("r1");
    EXPECT_EQ(other->text, "r1");
    EXPECT_EQ(field->text, "");
}

TEST(Utf8, DecodesWellFormedTextAndReplacesMalformedBytes) {
    struct Case {
        std::string in;
        std::vector<char32_t> out;
    };
    // A malformed sequence gives one replacement as a whole, not one per byte: the three surrogate
    // bytes yield a single mark. Decoding then goes on, so z survives after a stray continuation
    // byte.
    const std::vector<Case> cases = {
        {"A\xC3\xA9", {U'A', 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {bs::kReplacementChar}},          // cut short
        {"\xC0\xAF", {bs::kReplacementChar}},      // overlong
        {"\xED\xA0\x80", {bs::kReplacementChar}},  // a surrogate
        {"\x80z", {bs::kReplacementChar, U'z'}},
    };
    for (const auto& c : cases) EXPECT_EQ(bs::DecodeUtf8(c.in), c.out) << c.in;
}
