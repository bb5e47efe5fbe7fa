/*
 * Exercises the match HUD's clock, alert banner, waiting panel and pause menu through the
 * component on the Canvas object and through button clicks. StartHud prepares the scene, and the
 * tests then compare widget text, active flags and positions after set amounts of virtual time.
 * The banner test depends on its order of waits, because the second alert has to arrive while the
 * first is still showing. The menu test ends in another scene, so HUD objects found before the
 * leave must not be used after it.
 */
#include <gtest/gtest.h>

#include "HudFixture.h"
#include "core/ModeManager.h"
#include "core/TopAlertAnimation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "player/PlayerController.h"

namespace {

class ModeManagerTest : public HudTest {
protected:
    // Joins before building, so the HUD starts up already inside a room. The result can be null,
    // so tests that use it assert on it first.
    ModeManager* StartHud(bool inRoom = true) {
        if (inRoom) JoinRoom();
        BuildHud();
        Frames();
        return At<ModeManager>("Canvas");
    }
};

TEST_F(ModeManagerTest, ClockShowsTwoDigitsEach) {
    ModeManager* mm = StartHud();
    ASSERT_NE(mm, nullptr);
    struct Case {
        int minutes, seconds;
        const char* shown;
    };
    // Two digits are a minimum width, not a limit: 3 and 5 give 03:05, while 100 minutes keep
    // their three digits.
    for (const Case& c : {Case{3, 5, "03:05"}, Case{0, 0, "00:00"}, Case{12, 30, "12:30"},
                          Case{0, 9, "00:09"}, Case{2, 59, "02:59"}, Case{100, 7, "100:07"}}) {
        mm->SetTime(c.minutes, c.seconds);
        EXPECT_EQ(At<bs::Text>("Canvas/TimeText")->text, c.shown) << c.minutes << ":" << c.seconds;
    }
}

TEST_F(ModeManagerTest, BannerShowsTheLatestTextAndRestartsItsMotion) {
    ModeManager* mm = StartHud();
    ASSERT_NE(mm, nullptr);
    EXPECT_FALSE(Active("Canvas/TopAlert")) << "hidden until the first alert";

    mm->ShowTopAlert("Build to escape");
    Frames();
    ASSERT_TRUE(Active("Canvas/TopAlert"));
    auto* motion = At<TopAlertAnimation>("Canvas/TopAlert");
    auto* rect = At<bs::UIRect>("Canvas/TopAlert");
    const float resting = -84.0f;  // where the template puts it
    EXPECT_GT(rect->anchoredPosition.y, resting) << "slides in from above";
    ctx.RunFor(2.0);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, resting);

    mm->ShowTopAlert("Protect the cube");
    Frames();
    EXPECT_EQ(At<bs::Text>("Canvas/TopAlert/Text")->text, "Protect the cube");
    // The elapsed time is back near zero although the banner had already been up for two seconds,
    // which shows that the motion restarted.
    EXPECT_LT(motion->Elapsed(), 0.1f);
    // The first alert alone would be gone by now.
    ctx.RunFor(2.5);
    EXPECT_TRUE(Active("Canvas/TopAlert"));
    // That makes 4 s since the second alert. The banner was still up at 2.5 s, so its life must
    // end between those two points.
    ctx.RunFor(1.5);
    EXPECT_FALSE(Active("Canvas/TopAlert"));
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, resting + motion->hiddenRise);

    EXPECT_EQ(Logged("banner: Build to escape"), 1);
    EXPECT_EQ(Logged("banner: Protect the cube"), 1);
}

TEST_F(ModeManagerTest, TheMasterClientDismissesTheWaitingPanelFromThePanel) {
    StartHud();
    ASSERT_TRUE(Active("Canvas/WaitingPlayers"));
    At<bs::Button>("Canvas/WaitingPlayers/Dialog/HideButton")->Click();
    EXPECT_FALSE(Active("Canvas/WaitingPlayers"));
}

TEST_F(ModeManagerTest, MenuOpensClosesAndLeavesTheRoomBehindTheLoadingOverlay) {
    StartHud();
    auto* controller = ctx.CreateObject("PlayerController")->AddComponent<PlayerController>();
    // The overlay is handed to the controller by hand, since this controller is created bare and
    // not from a scene.
    controller->loading = ctx.Find("Canvas")->Find("Loading");
    Frames();
    ASSERT_TRUE(controller->loading);
    EXPECT_FALSE(controller->loading->ActiveSelf());
    EXPECT_FALSE(Active("Canvas/Menu"));
    At<bs::Button>("Canvas/MenuButton")->Click();
    ASSERT_TRUE(Active("Canvas/Menu"));
    At<bs::Button>("Canvas/Menu/Panel/ResumeButton")->Click();
    EXPECT_FALSE(Active("Canvas/Menu"));

    At<bs::Button>("Canvas/MenuButton")->Click();
    At<bs::Button>("Canvas/Menu/Panel/LeaveButton")->Click();
    // No frame runs between the click and this check, so the room must be left within the click
    // itself.
    EXPECT_FALSE(net->InRoom());
    EXPECT_TRUE(Active("Canvas/Loading"));
    // The player lands in the main menu, not in a half-gone match.
    Frames(2);
    EXPECT_FALSE(ctx.SceneLoadPending());
    EXPECT_EQ(ctx.SceneName(), "MainMenu");
    EXPECT_FALSE(ctx.FindObjectOfType<ModeManager>()) << "the match's heads-up display is gone";
    EXPECT_TRUE(ctx.Find("Canvas/MatchPanel") || ctx.Find("Canvas/GameOptions")) << "the menu is there";
    for (const auto& [level, line] : log) EXPECT_LT(level, bs::LogLevel::Error) << line;
}

}  // namespace
