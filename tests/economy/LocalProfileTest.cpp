/*
 * Covers what happens when the stored profile is damaged, held by another client or opened
 * repeatedly, and when a nickname is refused. The fixture supplies a context with an open profile
 * in a folder of its own; the tests disturb that state and then read balances, dialogs and
 * counters back.
 */
#include <fstream>

#include "EconomyFixture.h"
#include "core/Dialog.h"
#include "core/MatchLinks.h"
#include "economy/N_LocalPlayer.h"
#include "economy/SharedPrefsManager.h"
#include "platform/ui/Canvas.h"

using LocalProfileTest = EconomyTest;

namespace {
// Dialogs open on a canvas, so tests that expect one have to add it before the call that shows it.
bs::GameObject* AddCanvas(bs::Context& ctx) {
    bs::GameObject* canvas = ctx.CreateObject("Canvas");
    canvas->AddComponent<bs::Canvas>();
    return canvas;
}
}  // namespace

TEST_F(LocalProfileTest, ADamagedProfileIsToldToThePlayerAndAFreshOneStarts) {
    N_LocalPlayer::SetLocalCurrency(ctx, 50);
    // The profile is closed before its file is overwritten, so that the next start has to read the
    // damaged bytes.
    LocalProfile::Close(ctx);
    std::ofstream(folder / "profile" / "profile.db", std::ios::binary | std::ios::trunc) << "not a database";
    AddCanvas(ctx);

    EXPECT_TRUE(LocalProfile::Start(ctx, folder / "profile"));
    EXPECT_EQ(N_LocalPlayer::GetLocalCurrency(ctx), 0);
    EXPECT_TRUE(N_LocalPlayer::Has(ctx, "prop_box1"));  // the start-up ran on the fresh profile
    Dialog* dialog = ctx.FindObjectOfType<Dialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title, "Info");
    EXPECT_NE(dialog->message.find("damaged"), std::string::npos) << dialog->message;
}

TEST_F(LocalProfileTest, AProfileHeldByAnotherClientLeavesThisOneWithDefaults) {
    bs::Context other{bs::ContextOptions{"other", BRICKSTORM_ASSETS, 3}};
    // The fixture's context already holds this folder, so the second open fails. Changes made
    // through the other context are then dropped and its reads give the default of 0.
    EXPECT_FALSE(LocalProfile::Open(other, folder / "profile"));
    N_LocalPlayer::IncreaseCurrency(other, 5);
    EXPECT_EQ(N_LocalPlayer::GetLocalCurrency(other), 0);
    N_LocalPlayer::IncreaseCurrency(ctx, 5);
    EXPECT_EQ(N_LocalPlayer::GetLocalCurrency(ctx), 5);
}

TEST_F(LocalProfileTest, AnInvalidNicknameShowsTheHeyAlert) {
    AddCanvas(ctx);
    SharedPrefsManager::Nickname(ctx, "abc");
    Dialog* dialog = ctx.FindObjectOfType<Dialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title, "Hey");
    EXPECT_EQ(dialog->message, "please use a valid name. Min: 4 characters.");
    EXPECT_FALSE(SharedPrefsManager::HasNickname(ctx));
}

// The match only reports a survival; the profile credits it, once however often it was reopened.
TEST_F(LocalProfileTest, AReopenedProfileCountsEachReportedSurvivalOnce) {
    Reopen();
    Reopen();
    // The profile has been opened three times by now. If every opening added one more listener for
    // survivals, this single report would count as 3.
    MatchLinks::CountSurvival(ctx);
    MatchLinks::RewardSurvivor(ctx, "DFlood", 3, 5);
    EXPECT_EQ(SharedPrefsManager::Survived(ctx), 1);
    EXPECT_EQ(SharedPrefsManager::GetInt(ctx, "DFlood"), 1);
}
