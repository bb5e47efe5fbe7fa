/*
 * Checks how names are judged and how they are made fit to print, with both functions working on
 * UTF-8 bytes. NameRefusal takes a kind and a name and gives either no value, which means
 * accepted, or a whole sentence for the player that names the kind. ShowableText returns a
 * printable string instead of refusing. The first test relies on it for its failure messages,
 * because many of its names hold control characters or broken bytes.
 */
#include <gtest/gtest.h>

#include "protocol/Limits.h"
#include "protocol/Names.h"

namespace bs::proto {
namespace {

TEST(NameRefusal, AcceptsWhatPlayersTypeAndRefusesWhatCouldForgeALineOrBreakText) {
    // The limit counts bytes, so a name made only of ü, two bytes each, is full at half as many
    // letters. This string sits exactly on the limit and must pass; one letter more must be
    // refused.
    const std::string longest(kMaxNameBytes, 'a');
    struct Case {
        NameKind kind;
        // A std::string keeps its own length, which lets the case built with an explicit length of
        // 5 carry the zero byte and the x after it. A plain C string would end at "nul".
        std::string name;
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {NameKind::Nickname, "Alice", nullptr},
        {NameKind::Nickname, "", nullptr},  // an empty nickname is a nickname
        {NameKind::Nickname, "   x", nullptr},
        {NameKind::Nickname, "J\xC3\xBCrgen \xE2\x9A\xA1 \xF0\x9F\x8C\x8A", nullptr},  // ü, ⚡, 🌊
        {NameKind::RoomName, "  my room  ", nullptr},
        {NameKind::RoomName, longest, nullptr},
        {NameKind::RoomName, "", "The room name is empty."},
        {NameKind::Nickname, longest + "a",
         "The nickname is too long: at most 64 letters (fewer with accents or symbols)."},
        {NameKind::Nickname, "X\n[HOST] Alice",
         "The nickname contains a line break or another control character."},
        {NameKind::RoomName, "a\rb", "The room name contains a line break or another control character."},
        {NameKind::Nickname, "tab\there", "The nickname contains a line break or another control character."},
        {NameKind::Nickname, std::string("nul\0x", 5),
         "The nickname contains a line break or another control character."},
        {NameKind::Nickname, "del\x7F", "The nickname contains a line break or another control character."},
        {NameKind::Nickname, "next\xC2\x85line",
         "The nickname contains a line break or another control character."},
        {NameKind::Nickname, "line\xE2\x80\xA8sep",
         "The nickname contains a line break or another control character."},
        {NameKind::RoomName, "\xE2\x80\xAE" "evil",  // right-to-left override
         "The room name contains an invisible character or one that turns the text around."},
        {NameKind::Nickname, "A\xE2\x80\x8Bnn",  // zero-width space
         "The nickname contains an invisible character or one that turns the text around."},
        {NameKind::Nickname, "\xE2\x81\xA6x\xE2\x81\xA9",  // left-to-right isolate and its end
         "The nickname contains an invisible character or one that turns the text around."},
        {NameKind::Nickname, "bom\xEF\xBB\xBF",
         "The nickname contains an invisible character or one that turns the text around."},
        {NameKind::Nickname, "\xE2\x80\x8F" "Ann",  // right-to-left mark
         "The nickname contains an invisible character or one that turns the text around."},
        {NameKind::Nickname, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", nullptr},  // Hebrew, Arabic
        {NameKind::Nickname, "bad\xFF", "The nickname is not valid text (it is not UTF-8)."},
        {NameKind::Nickname, "cut\xC3", "The nickname is not valid text (it is not UTF-8)."},
        {NameKind::Nickname, "over\xC0\x8A",
         "The nickname is not valid text (it is not UTF-8)."},  // overlong \n
        {NameKind::Nickname, "sur\xED\xA0\x80", "The nickname is not valid text (it is not UTF-8)."},
        {NameKind::RoomName, "big\xF4\x90\x80\x80", "The room name is not valid text (it is not UTF-8)."},
    };
    for (const Case& c : cases) {
        std::optional<std::string> why = NameRefusal(c.kind, c.name);
        // An accepted name turns into "(accepted)" here, so a missing refusal shows up as a
        // readable mismatch.
        if (c.refusal) {
            EXPECT_EQ(why.value_or("(accepted)"), c.refusal) << ShowableText(c.name);
        } else {
            // The message is built only when the expectation fails, that is when why holds a
            // value, so the dereference never meets an empty optional.
            EXPECT_FALSE(why) << ShowableText(c.name) << ": " << *why;
        }
    }
}

TEST(ShowableText, ReplacesControlsAndBrokenBytesAndKeepsEverythingElse) {
    const std::string bad = "\xEF\xBF\xBD";
    EXPECT_EQ(ShowableText("J\xC3\xBCrgen \xF0\x9F\x8C\x8A"), "J\xC3\xBCrgen \xF0\x9F\x8C\x8A");
    EXPECT_EQ(ShowableText("X\n[HOST] Alice"), "X" + bad + "[HOST] Alice");
    // FF can't start a character and C3 lacks its second byte; each broken byte gets its own mark.
    EXPECT_EQ(ShowableText("a\xFF\xC3"), "a" + bad + bad);
    // Decoded loosely, these two bytes would give a line feed. They must count as two broken
    // bytes, so two marks come out and not one.
    EXPECT_EQ(ShowableText("\xC0\x8A"), bad + bad);
}

}  // namespace
}  // namespace bs::proto
