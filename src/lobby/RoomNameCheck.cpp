/*
 * Checks a name's length in bytes, then its decoded characters, and returns the first problem
 * found; an empty name passes.
 */
#include "lobby/RoomNameCheck.h"

#include "platform/ui/Utf8.h"
#include "protocol/Limits.h"

namespace RoomNameCheck {

std::string Problem(const std::string& name) {
    if (name.size() > bs::proto::kMaxNameBytes) return "That name is too long.";
    for (char32_t c : bs::DecodeUtf8(name)) {
        if (c == bs::kReplacementChar) return "That name holds characters that cannot be shown.";
        // Covers both control ranges, so U+0085 is refused like a tab.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return "That name holds control characters.";
    }
    return "";
}

}  // namespace RoomNameCheck
