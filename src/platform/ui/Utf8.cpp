/*
 * Converts between UTF-8 bytes and codepoints and edits typed text by whole codepoints. DecodeUtf8
 * and CountCodepoints both step through DecodeOne, so they agree on how many codepoints a
 * malformed string holds. CleanTypedText decodes, drops control characters and encodes the rest
 * again with AppendUtf8.
 */
#include "platform/ui/Utf8.h"

namespace bs {

namespace {

// Decodes one codepoint at text[i], advancing i; malformed input yields U+FFFD.
char32_t DecodeOne(std::string_view text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    // Smallest value that needs this sequence length; anything below it is an overlong encoding.
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return kReplacementChar;
    }
    // A sequence cut off by the end of the text uses up one byte, and so do other broken ones.
    // Decoding resumes at the next byte, so C3 41 gives U+FFFD and then 'A'.
    if (i + static_cast<size_t>(extra) >= text.size()) {
        ++i;
        return kReplacementChar;
    }
    for (int k = 1; k <= extra; ++k) {
        unsigned char b = byte(i + static_cast<size_t>(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacementChar;
        }
        // Each continuation byte adds six bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    // Overlong forms, surrogates and values past U+10FFFF are well shaped, so the whole sequence
    // becomes one U+FFFD.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacementChar;
    return cp;
}

}  // namespace

std::vector<char32_t> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    // A codepoint takes at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) out.push_back(DecodeOne(text, i));
    return out;
}

// Expects a valid codepoint and does not check it. U+20AC takes the three-byte branch and becomes
// E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

size_t CountCodepoints(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size();) {
        DecodeOne(text, i);
        ++n;
    }
    return n;
}

void PopCodepoint(std::string& text) {
    if (text.empty()) return;
    // Steps back over continuation bytes to the lead byte: in 61 C3 A9 it stops at C3 and erases
    // both bytes of the last character.
    size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    text.erase(i);
}

std::string CleanTypedText(std::string_view text) {
    std::string out;
    for (char32_t cp : DecodeUtf8(text)) {
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) continue;
        AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace bs
