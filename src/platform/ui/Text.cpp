/*
 * Describes the loadable fields of a text element and converts alignment names to enum values,
 * which the alignment field uses to check its input.
 */
#include "platform/ui/Text.h"

#include <array>
#include <string_view>

#include "platform/ui/GraphicFields.h"

namespace bs {

namespace {
// The order must match TextAnchor, since the index is cast to the enum: "MiddleCenter" is at index
// 4, the value of TextAnchor::MiddleCenter.
constexpr std::array<std::string_view, 9> kAnchorNames = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                          "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                          "LowerLeft",  "LowerCenter",  "LowerRight"};
}  // namespace

bool ParseTextAnchor(const std::string& name, TextAnchor& out) {
    for (size_t i = 0; i < kAnchorNames.size(); ++i) {
        if (kAnchorNames[i] == name) {
            out = static_cast<TextAnchor>(i);
            return true;
        }
    }
    // The output is left untouched, so a bad name keeps the previous alignment.
    return false;
}

BS_COMPONENT(Text, [](TypeBuilder<Text>& t) {
    GraphicFields(t)
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("bold", &Text::bold)
        .Field("wrap", &Text::wrap)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("outlineColor", &Text::outlineColor)
        .Field("outlineWidth", &Text::outlineWidth)
        .Custom("alignment", [](const Value& v, Text& text, std::string& err) {
            // The type test comes first, so a value that is not a string is never read as one.
            if (v.IsString() && ParseTextAnchor(v.AsString(), text.alignment)) return true;
            err = "alignment must be one of UpperLeft ... LowerRight";
            return false;
        });
});

}  // namespace bs
