#pragma once
// UTF-8 helpers for typed text and drawing. Malformed bytes never pass
// through: they decode as U+FFFD, so outside text cannot break a layout.

#include <string>
#include <string_view>
#include <vector>

namespace bs {

constexpr char32_t kReplacementChar = 0xFFFD;

std::vector<char32_t> DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t codepoint);
size_t CountCodepoints(std::string_view text);
// Removes the last codepoint (not just the last byte).
void PopCodepoint(std::string& text);
// Well-formed UTF-8 with control characters (newlines, tabs, escapes) removed.
std::string CleanTypedText(std::string_view text);

}  // namespace bs
