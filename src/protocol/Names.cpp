#include "protocol/Names.h"

#include "protocol/Limits.h"

namespace bs::proto {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one code point at `at` and moves past it; kInvalid for a malformed sequence
// (overlong forms, surrogates and values past U+10FFFF included), which moves one byte on.
char32_t NextCodePoint(std::string_view s, size_t& at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(at);
    size_t length = lead < 0x80             ? 1
                    : (lead & 0xE0) == 0xC0 ? 2
                    : (lead & 0xF0) == 0xE0 ? 3
                    : (lead & 0xF8) == 0xF0 ? 4
                                            : 0;
    if (length == 0 || at + length > s.size()) {
        ++at;
        return kInvalid;
    }
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return kInvalid;
        }
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++at;
        return kInvalid;
    }
    at += length;
    return cp;
}

// C0, DEL and C1 controls, and the two Unicode line and paragraph separators: everything
// that can break a line or stand unseen in it.
bool IsControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

// Marks that turn the text around them (embeddings, overrides, isolates, the direction marks)
// and characters that take no room at all: with them a name reads as something it is not
// ("Ann" and "A\u200Bnn" look alike; an override shows the rest of a line backwards).
bool IsUnseenOrTurning(char32_t cp) {
    return cp == 0x061C || cp == 0x180E || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2060 && cp <= 0x2064) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

}  // namespace

std::optional<std::string> NameRefusal(NameKind kind, std::string_view name) {
    const std::string what = kind == NameKind::Nickname ? "The nickname" : "The room name";
    if (kind == NameKind::RoomName && name.empty()) return what + " is empty.";
    if (name.size() > kMaxNameBytes) {
        return what + " is too long: at most " + std::to_string(kMaxNameBytes) +
               " letters (fewer with accents or symbols).";
    }
    for (size_t at = 0; at < name.size();) {
        char32_t cp = NextCodePoint(name, at);
        if (cp == kInvalid) return what + " is not valid text (it is not UTF-8).";
        if (IsControl(cp)) return what + " contains a line break or another control character.";
        if (IsUnseenOrTurning(cp))
            return what + " contains an invisible character or one that turns the text around.";
    }
    return std::nullopt;
}

std::string WithoutUnseenCharacters(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t at = 0; at < name.size();) {
        const size_t from = at;
        if (!IsUnseenOrTurning(NextCodePoint(name, at))) out.append(name.substr(from, at - from));
    }
    return out;
}

std::string ShowableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        size_t from = at;
        char32_t cp = NextCodePoint(text, at);
        if (cp == kInvalid || IsControl(cp)) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(text.substr(from, at - from));
        }
    }
    return out;
}

}  // namespace bs::proto
