/*
 * Rewrites text byte by byte so that control characters appear as visible escapes.
 */
#include "core/LogText.h"

#include <cstdio>

namespace LogText {

std::string OneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and pass the test below
        // 0x20.
        auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            // Four characters and the terminator fit: byte 0x1b becomes "\x1b".
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace LogText
