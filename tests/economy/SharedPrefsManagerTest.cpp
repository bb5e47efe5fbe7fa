/*
 * Checks the rules for nicknames and the simple counters kept in the profile. A name travels from
 * the setter or a random draw through validation to the profile and to the fixture's network
 * object, and the tests compare both ends, because a name may be published without being stored.
 * Init is the step that publishes at start-up, and it has to cope with stored names that the
 * setter would refuse.
 */
#include <set>
#include <string>

#include "EconomyFixture.h"
#include "economy/LocalProfile.h"
#include "economy/N_LocalPlayer.h"
#include "economy/SharedPrefsManager.h"

using S = SharedPrefsManager;
using SharedPrefsManagerTest = EconomyTest;

TEST(SharedPrefsManagerIsValidNickname, ValidNamesHaveFourCharactersAndAreNotBlank) {
    // Length is counted in characters, not bytes: three umlauts take six bytes and still fail,
    // while four letters in eight bytes pass. Spaces count towards the four as long as something
    // else is there too.
    const std::pair<const char*, bool> cases[] = {
        {"abc", false},
        {"abcd", true},
        {"    ", false},
        {"   a", true},
        {"", false},
        {"\t\n  ", false},
        {"\xC3\xA4\xC3\xB6\xC3\xBC", false},  // three letters in six bytes
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", true},
    };
    for (auto [name, valid] : cases) EXPECT_EQ(S::IsValidNickname(name), valid) << '"' << name << '"';
}

TEST_F(SharedPrefsManagerTest, RandomNicknamesArePlayerAndFiveDigitsBelow99999) {
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
        const std::string name = S::RandomNickname(ctx);
        ASSERT_EQ(name.rfind("Player", 0), 0u) << name;
        // Skips the six letters of "Player".
        const int n = std::stoi(name.substr(6));
        ASSERT_GE(n, 10000) << name;
        ASSERT_LT(n, 99999) << name;
        seen.insert(n);
    }
    // With 20000 even draws from 89999 numbers about 17900 different ones are expected, so 15000
    // leaves ample room for chance.
    EXPECT_GT(seen.size(), 15000u);  // uniform over 89999 numbers, not a handful
}

TEST_F(SharedPrefsManagerTest, WithoutAStoredNicknameTheRunKeepsOneDrawnName) {
    EXPECT_FALSE(S::HasNickname(ctx));
    const std::string drawn = S::Nickname(ctx);
    // Two separate draws agree about once in 90000 times, so twenty equal reads mean that the name
    // is kept.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(S::Nickname(ctx), drawn);
    EXPECT_FALSE(S::HasNickname(ctx));
    S::Nickname(ctx, "Stored One");
    EXPECT_EQ(S::Nickname(ctx), "Stored One");
}

TEST_F(SharedPrefsManagerTest, AValidNicknameIsStoredAndPublished) {
    S::Nickname(ctx, "   a");
    EXPECT_TRUE(S::HasNickname(ctx));
    EXPECT_EQ(S::Nickname(ctx), "   a");
    // Compared as an optional, so a name that was never published fails here too. The leading
    // spaces must arrive untrimmed.
    EXPECT_EQ(network->Nickname(), std::optional<std::string>("   a"));
}

TEST_F(SharedPrefsManagerTest, InvalidOrOverlongNicknamesAreNotStored) {
    S::Nickname(ctx, "Good Name");
    // Too short, blank and too long. Each must leave both the stored and the published name as
    // they were.
    for (const std::string& bad : {std::string("abc"), std::string("    "), std::string(129, 'x')}) {
        S::Nickname(ctx, bad);
        EXPECT_EQ(S::Nickname(ctx), "Good Name");
        EXPECT_EQ(network->Nickname(), std::optional<std::string>("Good Name"));
    }
}

TEST_F(SharedPrefsManagerTest, InitPublishesTheNicknameAndGrantsTheFirstBlock) {
    S::Init(ctx);
    ASSERT_TRUE(network->Nickname().has_value());
    EXPECT_EQ(network->Nickname()->rfind("Player", 0), 0u);
    EXPECT_FALSE(S::HasNickname(ctx));  // the drawn name is published, not stored
    EXPECT_EQ(network->Nickname(), std::optional<std::string>(S::Nickname(ctx)));  // and the menu shows it
    EXPECT_TRUE(Logged("NICKNAME: " + *network->Nickname()));
    EXPECT_TRUE(N_LocalPlayer::Has(ctx, "prop_box1"));

    S::Nickname(ctx, "Stored One");
    // With a stored name present, starting up again must not replace it by a drawn one.
    S::Init(ctx);
    EXPECT_EQ(network->Nickname(), std::optional<std::string>("Stored One"));
}

TEST_F(SharedPrefsManagerTest, AStoredNicknameTheRoomServiceRefusesIsPublishedWithoutWhatItRefuses) {
    // The first literal is split because a hex escape takes in every hex digit that follows it,
    // and the A of Ann is one. Invisible characters are removed and the rest of the name is kept,
    // whereas the name with a line break is dropped whole for a drawn one.
    struct Case {
        std::string stored;  // as an older game kept it
        std::string published;  // "": a drawn name
    } cases[] = {
        {"\xE2\x80\x8F" "Ann Lee", "Ann Lee"},  // a right-to-left mark
        {"Fam \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9", "Fam \xF0\x9F\x91\xA8\xF0\x9F\x91\xA9"},  // joined emoji
        {"X\n[HOST] Bob", ""},
        {"\xE2\x80\x8B\xE2\x80\x8B\xE2\x80\x8B\xE2\x80\x8B", ""},  // nothing left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.published);
        // Written straight to the profile, since the nickname setter would check the name first.
        LocalProfile::SetString(ctx, S::PROPERTY_NICKNAME, c.stored);
        S::Init(ctx);
        ASSERT_TRUE(network->Nickname().has_value());
        if (c.published.empty())
            EXPECT_EQ(network->Nickname()->rfind("Player", 0), 0u) << *network->Nickname();
        else
            EXPECT_EQ(*network->Nickname(), c.published);
        EXPECT_EQ(S::Nickname(ctx), c.stored) << "the stored name stays";
    }
}

TEST_F(SharedPrefsManagerTest, CountersReadAndWriteTheirOwnKeys) {
    // The values all differ, so a counter that wrote to another's key would be noticed. The coins
    // are read back through N_LocalPlayer to show that both classes use the same balance.
    S::Deaths(ctx, 2);
    S::Survived(ctx, 5);
    S::MaxProps(ctx, 30);
    S::IncreaseInt(ctx, "DFlood", 1);
    S::IncreaseInt(ctx, "DFlood", 1);
    S::Currency(ctx, 9);
    EXPECT_EQ(S::GetInt(ctx, S::PROPERTY_DEATHS), 2);
    EXPECT_EQ(S::GetInt(ctx, S::PROPERTY_SURVIVED), 5);
    EXPECT_EQ(S::GetInt(ctx, S::PROPERTY_MAXIMUM_PROPS), 30);
    EXPECT_EQ(S::GetInt(ctx, "DFlood"), 2);
    EXPECT_EQ(N_LocalPlayer::GetLocalCurrency(ctx), 9);
}
