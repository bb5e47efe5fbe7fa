/*
 * Checks the rules for levels, experience, balances, characters and weapons that N_LocalPlayer and
 * SharedPrefsManager apply on top of the profile. The fixture tests write through static calls and
 * read back through the same classes, the running game's tables or the raw profile keys. The
 * target table needs no context. The last test works with a real child process and opens the store
 * directly, to show that a level and its experience reach the disk together.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <string>

#include "EconomyFixture.h"
#include "core/GameResources.h"
#include "economy/N_LocalPlayer.h"
#include "economy/SharedPrefsManager.h"
#include "platform/store/ProfileStore.h"

using P = N_LocalPlayer;
using N_LocalPlayerTest = EconomyTest;

TEST_F(N_LocalPlayerTest, NewProfileHoldsTheDefaults) {
    EXPECT_EQ(P::GetLevel(ctx), 1);
    EXPECT_EQ(P::GetXP(ctx), 0);
    EXPECT_EQ(P::GetTargetXP(ctx), 1);
    EXPECT_FALSE(P::IsXPLevelUp(ctx));
    EXPECT_EQ(P::GetLocalCurrency(ctx), 0);
    EXPECT_EQ(P::GetLocalGems(ctx), 0);
    EXPECT_EQ(P::GetCharacter(ctx), "");
    EXPECT_FALSE(P::Has(ctx, "prop_box1"));
    EXPECT_EQ(SharedPrefsManager::Deaths(ctx), 0);
    EXPECT_EQ(SharedPrefsManager::Survived(ctx), 0);
    EXPECT_EQ(SharedPrefsManager::MaxProps(ctx), 20);
    EXPECT_EQ(SharedPrefsManager::GetInt(ctx, "DTsunami"), 0);
    EXPECT_EQ(P::currentWeapon(ctx), "SA_Wep_RevolverA");
}

TEST(N_LocalPlayerTargetXP, TargetIsTheCubeOfTheLevelWithinOneAndIntMax) {
    // Exactly, 1290 cubed is 2146689000; the expected 2146689024 is the nearest float, since
    // floats of this size are 128 apart. 1291 cubed is 2151685171, above INT_MAX, so the result is
    // capped there. Zero and negative levels give 1.
    const std::pair<int, int> cases[] = {{1, 1},
                                         {2, 8},
                                         {3, 27},
                                         {4, 64},
                                         {5, 125},
                                         {6, 216},
                                         {10, 1000},
                                         {20, 8000},
                                         {0, 1},
                                         {-3, 1},
                                         {1290, 2146689024},
                                         {1291, INT_MAX},
                                         {INT_MAX, INT_MAX},
                                         {INT_MIN, 1}};
    for (auto [level, target] : cases) EXPECT_EQ(P::GetTargetXP(level), target) << "level " << level;
}

TEST_F(N_LocalPlayerTest, LevelUpStepsCarryTheSurplusOneLevelAtATime) {
    // IncreaseLevel subtracts the target of the level being left: 10 - 1 = 9 at level 2, then 9 -
    // 8 = 1 at level 3, where 27 are needed. A caller has to repeat the step until IsXPLevelUp is
    // false.
    P::SetXP(ctx, 10);
    ASSERT_TRUE(P::IsXPLevelUp(ctx));
    P::IncreaseLevel(ctx);
    EXPECT_EQ(P::GetLevel(ctx), 2);
    EXPECT_EQ(P::GetXP(ctx), 9);
    ASSERT_TRUE(P::IsXPLevelUp(ctx));
    P::IncreaseLevel(ctx);
    EXPECT_EQ(P::GetLevel(ctx), 3);
    EXPECT_EQ(P::GetXP(ctx), 1);
    EXPECT_FALSE(P::IsXPLevelUp(ctx));
}

TEST_F(N_LocalPlayerTest, ExperienceIsKeptAsItsMagnitude) {
    // INT_MIN has no positive counterpart in an int, so its magnitude is cut to INT_MAX.
    const std::pair<int, int> cases[] = {{-5, 5}, {7, 7}, {INT_MIN, INT_MAX}};
    for (auto [set, read] : cases) {
        P::SetXP(ctx, set);
        EXPECT_EQ(P::GetXP(ctx), read) << set;
    }
    P::SetXP(ctx, 3);
    // The sign is dropped after the addition, so the sum of -7 is kept as 7.
    P::IncreaseXP(ctx, -10);  // -10 + 3
    EXPECT_EQ(P::GetXP(ctx), 7);
}

TEST_F(N_LocalPlayerTest, CoinsAndGemsAreSeparateBalances) {
    P::IncreaseCurrency(ctx, 5);
    EXPECT_EQ(P::GetLocalGems(ctx), 0);
    P::IncreaseLocalGems(ctx, 3);
    EXPECT_EQ(P::GetLocalCurrency(ctx), 5);
    EXPECT_EQ(P::GetLocalGems(ctx), 3);
    EXPECT_EQ(SharedPrefsManager::Currency(ctx), 5);

    // A price equal to the whole balance is still affordable.
    EXPECT_TRUE(P::CanBuy(ctx, 5));
    EXPECT_FALSE(P::CanBuy(ctx, 6));
    P::DecreaseCurrency(ctx, 7);  // the shop checks CanBuy; the profile itself has no floor
    EXPECT_EQ(P::GetLocalCurrency(ctx), -2);
    EXPECT_EQ(P::GetLocalGems(ctx), 3);
}

TEST_F(N_LocalPlayerTest, BalancesStopAtTheEndsOfTheIntRange) {
    P::SetLocalCurrency(ctx, INT_MAX - 1);
    P::IncreaseCurrency(ctx, 5);
    EXPECT_EQ(P::GetLocalCurrency(ctx), INT_MAX);
    P::SetLocalCurrency(ctx, INT_MIN + 1);
    // INT_MIN + 1 - INT_MIN is 1. Negating the amount first and adding it would overflow an int.
    P::DecreaseCurrency(ctx, INT_MIN);  // subtracting the most negative int adds
    EXPECT_EQ(P::GetLocalCurrency(ctx), 1);
    SharedPrefsManager::SetInt(ctx, "DFlood", INT_MAX);
    SharedPrefsManager::IncreaseInt(ctx, "DFlood", 1);
    EXPECT_EQ(SharedPrefsManager::GetInt(ctx, "DFlood"), INT_MAX);
}

TEST_F(N_LocalPlayerTest, OnlyOwnedCharactersCanBeEquipped) {
    // A reference into the running game's table, so the checks below see later changes without
    // fetching it again. A refused character must leave both this value and the stored one alone.
    auto& live = GameResources::Game::CHARACTER(ctx);
    P::SetCharacter(ctx, "SP2_Character_Reporter_Brown");
    EXPECT_EQ(live, "SP2_Character_Reporter_Black");
    EXPECT_EQ(P::GetCharacter(ctx), "");

    P::Unlock(ctx, "SP2_Character_Reporter_Brown");
    P::SetCharacter(ctx, "SP2_Character_Reporter_Brown");
    EXPECT_EQ(live, "SP2_Character_Reporter_Brown");
    EXPECT_EQ(P::GetCharacter(ctx), "SP2_Character_Reporter_Brown");
}

TEST_F(N_LocalPlayerTest, SetWeaponStoresAndCopiesAllFourSlots) {
    P::SetWeapon(ctx, "SA_Wep_Pistol", "SA_Wep_RevolverA", "", "");
    const std::array<std::string, 4> expected = {"SA_Wep_Pistol", "SA_Wep_RevolverA", "", ""};
    EXPECT_EQ(GameResources::Game::WEAPONS(ctx), expected);
    const char* keys[] = {P::KEY_WEAPON0, P::KEY_WEAPON1, P::KEY_WEAPON2, P::KEY_WEAPON3};
    // The "?" default tells a slot stored as empty from a key that was not written at all.
    for (size_t n = 0; n < 4; ++n) EXPECT_EQ(LocalProfile::GetString(ctx, keys[n], "?"), expected[n]) << n;
    // The weapon in hand was taken from the table before it changed.
    EXPECT_EQ(P::currentWeapon(ctx), "SA_Wep_RevolverA");
}

TEST_F(N_LocalPlayerTest, TheProfileSurvivesAReopen) {
    P::SetLocalCurrency(ctx, 42);
    P::SetLocalGems(ctx, 4);
    P::SetLevel(ctx, 6);
    P::SetXP(ctx, 17);
    P::Unlock(ctx, "SA_Wep_Pistol");
    SharedPrefsManager::Nickname(ctx, "Brick Layer");
    SharedPrefsManager::Deaths(ctx, 3);
    SharedPrefsManager::IncreaseInt(ctx, "DTsunami", 2);
    // Every value set above differs from its default, so a key that was lost on the way to disk
    // cannot pass by reading as the default.
    Reopen();
    EXPECT_EQ(P::GetLocalCurrency(ctx), 42);
    EXPECT_EQ(P::GetLocalGems(ctx), 4);
    EXPECT_EQ(P::GetLevel(ctx), 6);
    EXPECT_EQ(P::GetXP(ctx), 17);
    EXPECT_TRUE(P::Has(ctx, "SA_Wep_Pistol"));
    EXPECT_EQ(SharedPrefsManager::Nickname(ctx), "Brick Layer");
    EXPECT_EQ(SharedPrefsManager::Deaths(ctx), 3);
    EXPECT_EQ(SharedPrefsManager::GetInt(ctx, "DTsunami"), 2);
}

TEST_F(N_LocalPlayerTest, WithoutAnOpenProfileReadsGiveDefaultsAndWritesAreRefused) {
    // With the profile closed, a write has to be dropped and logged, and the reads after it must
    // not show it.
    LocalProfile::Close(ctx);
    P::IncreaseCurrency(ctx, 10);
    P::Unlock(ctx, "prop_box1");
    EXPECT_EQ(P::GetLocalCurrency(ctx), 0);
    EXPECT_FALSE(P::Has(ctx, "prop_box1"));
    EXPECT_EQ(P::GetLevel(ctx), 1);
    EXPECT_TRUE(Logged("no profile is open"));
}

// A player levelling up over and over in a child process that is killed at a different moment of
// its write loop each round: the profile always holds a level with its own experience, never the
// new level beside the old points.
TEST(N_LocalPlayerLevelUp, AKillAtAnyPointOfTheWriteLoopNeverTearsALevel) {
    std::string pattern = (std::filesystem::temp_directory_path() / "bs-levelup-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = std::filesystem::path(pattern) / "profile";
    // The rounds share one folder, so each child carries on from the level at which the one before
    // it was killed.
    for (int round = 0; round < 24; ++round) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit or the kill, so it does not run the test framework's exit
        // handlers or return into the parent's test code.
        if (child == 0) {
            close(report[0]);
            bs::Context ctx{bs::ContextOptions{"levels", BRICKSTORM_ASSETS, 1}};
            if (!LocalProfile::Open(ctx, folder)) _exit(2);
            for (char done = 1;;) {
                // Brings the points to one above the target, so that the rise leaves exactly 1. At
                // level 2 with 1 point it adds 8 to reach 9, and the rise gives level 3 with 1. A
                // torn write would show level 3 with 9, which matches neither value accepted
                // below.
                P::IncreaseXP(ctx, P::GetTargetXP(ctx) + 1 - P::GetXP(ctx));
                P::IncreaseLevel(ctx);
                if (write(report[1], &done, 1) != 1) _exit(3);
            }
        }
        // The parent gives up its write end, or read would not report the end of the pipe when the
        // child stops early.
        close(report[1]);
        char done = 0;
        // Waits for one to four finished level-ups. The delay after it moves the kill within the
        // loop: round 6 waits for 3 reports and then 786 microseconds.
        for (int i = 0; i <= round % 4 && read(report[0], &done, 1) == 1; ++i) {
        }
        usleep(static_cast<useconds_t>(round * 131 % 1500));
        kill(child, SIGKILL);
        int status = 0;
        // Reaping the child first makes sure that it is gone, along with any hold on the folder,
        // before the store is opened here.
        waitpid(child, &status, 0);
        close(report[0]);
        // Only death by a signal counts; the _exit codes 2 and 3 mean that opening or reporting
        // failed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the levelling child stopped by itself";

        // The store goes out of scope at the end of the round, ahead of the next child's attempt
        // to open the folder.
        bs::store::OpenResult opened = bs::store::ProfileStore::Open(folder);
        ASSERT_TRUE(opened.store) << opened.message;
        const int level = opened.store->GetInt(P::KEY_LEVEL, 1);
        const int xp = opened.store->GetInt(P::KEY_XP, 0);
        SCOPED_TRACE("round " + std::to_string(round) + ": level " + std::to_string(level) + ", xp " +
                     std::to_string(xp));
        // Covers a profile that no write has reached yet.
        const bool fresh = level == 1 && xp == 0;
        EXPECT_TRUE(fresh || xp == 1 || xp == P::GetTargetXP(level) + 1);
    }
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
}
