/*
 * Checks the debug panel of the gameplay HUD: when it is kept, what its buttons switch and how it
 * prints coordinates. The two flags belong to a context and are set before the HUD is built,
 * because they decide whether the panel survives to start. Start() does this in order for the
 * button and coordinate tests, while the first test builds a separate client for each combination.
 */
#include <gtest/gtest.h>

#include "HudFixture.h"
#include "core/DebugTools.h"
#include "core/DisasterBehaviour.h"
#include "core/MultiTag.h"
#include "platform/engine/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "player/PlayerController.h"

namespace {

class DebugToolsTest : public HudTest {
protected:
    void Start(bool development, bool keepOnPlayer) {
        DebugTools::developmentBuild(ctx) = development;
        DebugTools::enableDebugModeOnPlayer(ctx) = keepOnPlayer;
        JoinRoom();
        walls = ctx.CreateObject("Walls");
        walls->AddComponent<MultiTag>()->AddTag("InvisibleWall");
        BuildHud();
        Frames();
    }
    void Press(const char* button) {
        // The panel must have been kept and have a child of this name, since At() gives null for a
        // path it can't find. The temporary string lives until Click() has returned.
        At<bs::Button>((std::string("Canvas/DebugPanel/") + button).c_str())->Click();
    }
    bs::GameObject* walls = nullptr;
};

TEST_F(DebugToolsTest, APlayerBuildRemovesThePanelUnlessKept) {
    struct Case {
        bool development, keepOnPlayer, kept;
    };
    // Either flag alone keeps the panel; with both off it goes.
    for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
        bs::Context client(bs::ContextOptions{"debug", BRICKSTORM_ASSETS, 5});
        DebugTools::developmentBuild(client) = c.development;
        DebugTools::enableDebugModeOnPlayer(client) = c.keepOnPlayer;
        // The "Gamemode: " line stands in for the panel's start: once seen, the flag stays true.
        bool gamemodeLogged = false;
        client.log().AddListener(
            [&](bs::LogLevel, const std::string& l) { gamemodeLogged |= l.rfind("Gamemode: ", 0) == 0; });
        client.Instantiate("GameplayHUD");
        client.Frame(kDt);
        EXPECT_EQ(client.Find("Canvas/DebugPanel") != nullptr, c.kept) << c.development << c.keepOnPlayer;
        EXPECT_EQ(gamemodeLogged, c.kept) << "a removed panel never starts";
    }
}

TEST_F(DebugToolsTest, ButtonsSwitchWallsWaitingPanelsAndTheLocalStage) {
    Start(true, false);
    Press("WallsOffButton");
    EXPECT_FALSE(walls->ActiveSelf()) << "the walls are found by their tag";
    Press("WallsOnButton");
    EXPECT_TRUE(walls->ActiveSelf());

    ASSERT_TRUE(ctx.Find("Canvas/WaitingPlayers/Dialog"));
    Press("HideWaitingButton");
    EXPECT_FALSE(ctx.Find("Canvas/WaitingPlayers/Dialog"));
    EXPECT_FALSE(ctx.Find("Canvas/WaitingPlayers/Background"));

    DisasterBehaviour::stage(ctx) = 3;
    Press("StagePlusButton");
    Press("StagePlusButton");
    Press("StageMinusButton");
    // Two steps up and one down from 3 give 4.
    EXPECT_EQ(DisasterBehaviour::stage(ctx), 4);
    // The label may lag behind the value, so it gets a quarter of a second to catch up.
    ctx.RunFor(0.25);
    EXPECT_EQ(At<bs::Text>("Canvas/Stage")->text, "Stage: 4");
}

TEST_F(DebugToolsTest, CoordsFollowTheLocalCharactersAnimatedBody) {
    Start(true, false);
    auto* controller = ctx.CreateObject("PlayerController")->AddComponent<PlayerController>();
    Frames();
    bs::GameObject* body = ctx.CreateObject("Body");
    // The coordinates come from this body; the controller's own object is never moved.
    controller->animator = body->AddComponent<bs::Animator>();
    body->transform().SetPosition({1.5f, 0.0f, -3.25f});
    Frames();
    // Whole numbers print without a decimal point, and fractions without trailing zeros or float
    // noise: 0.1f reads "0.1".
    EXPECT_EQ(At<bs::Text>("Canvas/DebugPanel/Coords")->text, "Coords: 1.5 0 -3.25");
    body->transform().SetPosition({0.1f, 100.0f, 12.345f});
    Frames();
    EXPECT_EQ(At<bs::Text>("Canvas/DebugPanel/Coords")->text, "Coords: 0.1 100 12.345");
}

}  // namespace
