#pragma once
// The one check of the names players choose and others see: nicknames and room names. The
// server refuses what fails it, and the menu asks it before sending, so both say the same.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bs::proto {

enum class NameKind : uint8_t { Nickname, RoomName };

// Why `name` cannot be used as a name of this kind, in words for the player ("The nickname
// contains a line break or another control character."); nothing when it may be used.
// Refused: invalid UTF-8, control characters (line breaks and tabs included), characters that
// take no room or change the direction of the text (zero-width spaces and joiners, the
// direction marks, embeddings, overrides and isolates), more than
// kMaxNameBytes bytes, and an empty room name. An empty nickname is a valid one.
std::optional<std::string> NameRefusal(NameKind kind, std::string_view name);

// `name` without the characters that take no room or turn the text around (which NameRefusal
// refuses); everything else, broken bytes included, stays as it is.
std::string WithoutUnseenCharacters(std::string_view name);

// Text from a peer made safe to show on one line: every control character and every byte
// that is not valid UTF-8 becomes U+FFFD, the rest stays as it is.
std::string ShowableText(std::string_view text);

}  // namespace bs::proto
