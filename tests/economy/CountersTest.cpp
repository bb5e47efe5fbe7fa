/*
 * Checks the heads-up counters and the level-up dialog of the EconomyHUD template against values
 * written straight into the profile. The fixture builds the display and keeps its observer and
 * dialog; the tests set balances through N_LocalPlayer, run single frames and read the texts back.
 * The observer turns surplus experience into levels as frames pass, so the number of frames run
 * decides what a test sees.
 */
#include <string>

#include "EconomyFixture.h"
#include "core/MultiTag.h"
#include "core/UICrossFade.h"
#include "economy/LevelUpDialog.h"
#include "economy/N_LocalPlayer.h"
#include "economy/XPObserver.h"
#include "platform/ui/Bar.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace {

class CountersTest : public EconomyTest {
protected:
    // A constructor cannot use ASSERT macros, since they return from the function, so a missing
    // part is left as null for the tests to assert on.
    CountersTest() {
        hud = ctx.Instantiate("EconomyHUD");
        observer = hud ? hud->GetComponent<XPObserver>() : nullptr;
        dialog = observer ? observer->levelUpObject.Get() : nullptr;
    }
    // Yields a marker no counter would show when the object or its text is missing, so a wrong
    // path fails the comparison instead of crashing.
    std::string TextOf(const char* path) {
        bs::GameObject* o = hud->Find(path);
        auto* t = o ? o->GetComponent<bs::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    void Frame() { ctx.Frame(1.0f / 60.0f); }

    bs::GameObject* hud = nullptr;
    XPObserver* observer = nullptr;
    bs::GameObject* dialog = nullptr;
};

}  // namespace

TEST_F(CountersTest, CountersShowTheProfileEveryFrame) {
    ASSERT_NE(dialog, nullptr);
    N_LocalPlayer::SetLocalCurrency(ctx, 12);
    N_LocalPlayer::SetLocalGems(ctx, 3);
    N_LocalPlayer::SetLevel(ctx, 2);
    N_LocalPlayer::SetXP(ctx, 5);
    Frame();
    EXPECT_EQ(TextOf("Counters/CoinText"), "12");
    EXPECT_EQ(TextOf("Counters/GemText"), "3");
    EXPECT_EQ(TextOf("Counters/XPText"), "5/8");
    EXPECT_EQ(TextOf("Counters/Level"), "2");

    N_LocalPlayer::IncreaseCurrency(ctx, 1);
    // The target is the cube of the level. Ten at level 2 is 2 above the target of 8, which gives
    // level 3 with 2 left and a new target of 27. The second frame lets the counters and the
    // dialog catch up with the change.
    N_LocalPlayer::SetXP(ctx, 10);  // a level up: the dialog shows the new level and the experience panel
    Frame();
    Frame();
    EXPECT_EQ(TextOf("Counters/CoinText"), "13");
    EXPECT_EQ(TextOf("Counters/XPText"), "2/27");
    EXPECT_EQ(TextOf("LevelUpDialog/Level"), "3");
    EXPECT_EQ(TextOf("LevelUpDialog/Progress/Bar/Text"), "2/27");
    auto* bar = hud->Find("LevelUpDialog/Progress/Bar")->GetComponent<bs::Bar>();
    EXPECT_EQ(bar->value, 2.0f);
    EXPECT_EQ(bar->maxValue, 27.0f);
}

TEST_F(CountersTest, FarAboveTheTargetTheLevelRisesByOnePerFrame) {
    N_LocalPlayer::SetXP(ctx, 1000);
    // Targets 1, 8, 27, 64, 125, 216, 343 are consumed in turn; 216 left is below the target 512 of level 8.
    const int xpAfter[] = {999, 991, 964, 900, 775, 559, 216};
    for (int i = 0; i < 7; ++i) {
        Frame();
        EXPECT_EQ(N_LocalPlayer::GetLevel(ctx), i + 2);
        EXPECT_EQ(N_LocalPlayer::GetXP(ctx), xpAfter[i]);
    }
    // One frame more than there are levels to gain: 216 is below 512, so nothing may change.
    Frame();
    EXPECT_EQ(N_LocalPlayer::GetLevel(ctx), 8);
    EXPECT_TRUE(dialog->ActiveSelf());
}

TEST_F(CountersTest, TheLevelUpDialogDimsWhatLiesBehindItAndRestartsWhenShownAgain) {
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->ActiveSelf());
    observer->LevelUp(0);
    Frame();
    auto* levelUp = dialog->GetComponent<LevelUpDialog>();
    bs::GameObject* background = levelUp->blackTransparent.Get();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->Name(), "NBlackTransparent");
    EXPECT_EQ(background->Parent(), dialog->Parent());
    // Directly before the dialog among its siblings, so it covers what comes earlier and leaves
    // the dialog itself clear.
    EXPECT_EQ(background->transform().SiblingIndex() + 1, dialog->transform().SiblingIndex());
    auto* fade = background->GetComponent<UICrossFade>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->seconds, 0.7f);
    EXPECT_EQ(fade->fromAlpha, 0.01f);

    ctx.RunFor(2.0);  // the pop-in settles at the dialog's own scale
    EXPECT_FLOAT_EQ(dialog->transform().LocalScale().x, 1.0f);
    observer->LevelUp(0);
    // No frame runs between the call and this check, so LevelUp itself must put the scale back to
    // the start.
    EXPECT_FLOAT_EQ(dialog->transform().LocalScale().x, 0.9f);  // popping in again from the start

    bs::Button* okay = dialog->Find("Buttons/OkButton")->GetComponent<bs::Button>();
    okay->Click();
    EXPECT_FALSE(dialog->ActiveSelf());
    EXPECT_FALSE(background->ActiveSelf());
    observer->LevelUp(0);
    EXPECT_TRUE(background->ActiveSelf());
}
