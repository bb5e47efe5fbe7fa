// The way in: terms, logo and loading scenes, and the room service watch of the menu.

#include <gtest/gtest.h>

#include <algorithm>

#include "MenuFixture.h"
#include "bots/BotSkill.h"
#include "economy/LocalProfile.h"
#include "economy/TermsManager.h"
#include "lobby/BotSkillChoice.h"
#include "lobby/CompanionBots.h"
#include "lobby/ServerManager.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UIRect.h"

namespace {

// Each test starts one or more players with a context of their own and moves them through frames
// with Step, Run and RunUntil, so the times are read from the simulated clock. The first tests
// follow the scenes from the terms to the menu and check what the profile keeps. The later ones
// join menus and plain clients through the shared room server, to see the connection watch, the
// bots' room and the skill list at work. A wait has to come before a check on the network, since
// connecting and joining take several frames. The last test needs no player and calls the mode
// lookup directly.
class FrontDoorTest : public MenuTest {};

TEST_F(FrontDoorTest, AgreeingToTheTermsLeadsThroughLogoAndLoadingToTheMenuOnce) {
    Player& p = Start("Tess", "Terms");
    EXPECT_EQ(TermsManager::FirstScene(*p.ctx), "Terms");
    Tap(p, "Canvas/AgreeButton");
    Step();
    ASSERT_EQ(p.ctx->SceneName(), "Logo");
    // Read after the step that brought the logo up, so the interval below covers the logo scene
    // and not the terms.
    const double logoAt = p.ctx->time().Now();
    ASSERT_TRUE(RunUntil([&] { return p.ctx->SceneName() == "LoadingTest"; }, 10.0));
    EXPECT_NEAR(p.ctx->time().Now() - logoAt, 8.167, 0.1);
    const double loadingAt = p.ctx->time().Now();
    // One of the three loading screens shows; its black screen fades in after 5 s, then the menu loads.
    Step();
    // The sum does not care which screen was picked. It fails when none shows as well as when two
    // show at once.
    int shown = 0;
    for (int i = 1; i <= 3; ++i) shown += Active(p, "Canvas/Screen" + std::to_string(i)) ? 1 : 0;
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(RunUntil([&] { return p.ctx->SceneName() == "MainMenu"; }, 10.0));
    // 5 s and 1 s make 6.0 s; the window from 5.9 to 6.5 leaves room for whole frames and for the
    // scene change.
    EXPECT_GT(p.ctx->time().Now() - loadingAt, 5.9) << "5 s, then a 1 s fade to black";
    EXPECT_LT(p.ctx->time().Now() - loadingAt, 6.5);
    EXPECT_EQ(TermsManager::FirstScene(*p.ctx), "Logo") << "the agreement is kept in the profile";
}

TEST_F(FrontDoorTest, ATapSkipsTheLogoFromTheSecondStartOnAndNeverOnTheFirst) {
    Player& p = Start("Tess", "Logo");
    const double firstAt = p.ctx->time().Now();
    Run(1.0);
    // The tap falls one second in, far from the logo's own end, so a skip would show within the
    // next half second. The time measured afterwards still counts from the start, which also
    // proves that the tap did not prolong the logo.
    Tap(p, "Canvas/Name");
    Run(0.5);
    EXPECT_EQ(p.ctx->SceneName(), "Logo") << "the first start shows the whole logo";
    ASSERT_TRUE(RunUntil([&] { return p.ctx->SceneName() == "LoadingTest"; }, 10.0));
    EXPECT_NEAR(p.ctx->time().Now() - firstAt, 8.167, 0.1);

    // The next start of the same profile: a tap anywhere goes on at once, also a click whose
    // press and release come in one frame, as a window's do.
    ASSERT_TRUE(p.ctx->LoadSceneNow("Logo"));
    Run(1.0);
    // Press and release are both given before the one Step, so the frame meets them together. A
    // bare screen point is used because no widget has to be hit.
    p.ctx->input().TouchDown(0, {100, 100});
    p.ctx->input().TouchUp(0, {100, 100});
    Step();
    EXPECT_EQ(p.ctx->SceneName(), "LoadingTest");
    // One entry is from the first start and one from this tap; a third would mean that the tap and
    // the logo's own end both loaded the scene.
    EXPECT_EQ(std::count(p.scenes.begin(), p.scenes.end(), "LoadingTest"), 2) << "loaded once";
}

TEST_F(FrontDoorTest, DecliningTheTermsClosesTheGame) {
    Player& p = Start("Tess", "Terms");
    Tap(p, "Canvas/DeclineButton");
    EXPECT_TRUE(p.ctx->QuitRequested());
    // Declining leaves the profile as it was, so the next start asks again.
    EXPECT_EQ(TermsManager::FirstScene(*p.ctx), "Terms");
}

TEST_F(FrontDoorTest, TheMenuCoversItselfWhileOfflineAndReconnectsWithinFourSeconds) {
    Player& p = Start("Tess");
    // Looks at the image component's enabled flag, not at whether the object is active.
    auto covered = [&] { return p.ctx->Find("Canvas/Connecting")->GetComponent<bs::RawImage>()->Enabled(); };
    EXPECT_TRUE(covered()) << "connecting";
    ASSERT_TRUE(RunUntil([&] { return Net(p).InLobby(); }));
    Step();
    EXPECT_FALSE(covered());
    EXPECT_TRUE(Logged(p, "Players: 1"));

    // The cut comes from the server's side, so the client has to notice the loss by itself.
    server.Drop(*p.transport);
    Run(0.2);
    EXPECT_FALSE(Net(p).IsConnected());
    EXPECT_TRUE(covered());
    // Four seconds for the next check and half a second for connecting and entering the lobby.
    EXPECT_TRUE(RunUntil([&] { return Net(p).InLobby(); }, 4.5)) << "the watch reconnects at its next check";
    Step();
    EXPECT_FALSE(covered());
}

TEST_F(FrontDoorTest, TheHostClosesPlayersWithoutANicknameAndKeepsAnEmptyOne) {
    Player& host = Start("Host");
    ASSERT_TRUE(RunUntil([&] { return Net(host).InLobby(); }));
    Net(host).CreateRoom("watched", bs::net::RoomOptions{});
    ASSERT_TRUE(RunUntil([&] { return host.ctx->SceneName() == "Gameplay"; }));
    Player& nameless = Client("", false);
    Player& empty = Client("", false);
    // This call is the one difference between the two clients: one has no nickname at all, the
    // other has one of zero length.
    Net(empty).SetNickname("");
    for (Player* p : {&nameless, &empty}) {
        Net(*p).ConnectUsingSettings();
        ASSERT_TRUE(RunUntil([&] { return Net(*p).IsConnected(); }));
        Net(*p).JoinRoom("watched");
    }
    ASSERT_TRUE(RunUntil([&] { return Net(nameless).InRoom() && Net(empty).InRoom(); }));
    ASSERT_TRUE(RunUntil([&] { return !Net(nameless).IsConnected(); }, 4.5)) << "closed at the next check";
    // Long enough for another check of the watch, so the empty nickname has outlived more than the
    // check that closed the other client.
    Run(4.5);
    EXPECT_TRUE(Net(empty).InRoom()) << "an empty nickname is a nickname";
    EXPECT_EQ(Net(host).PlayerList().size(), 2u);
}

TEST_F(FrontDoorTest, PlayWithBotsMakesAPrivateRoomAndFillsItToFour) {
    Player& p = Start("Tess");
    Player& watcher = Start("Watcher");
    std::string asked;
    int count = 0;
    // The hook records the request instead of sending bots; the test plays their part below.
    CompanionBots::Of(*p.ctx).add = [&](const std::string& room, int n) {
        asked = room;
        count = n;
    };
    ASSERT_TRUE(RunUntil([&] { return Net(p).InLobby() && Net(watcher).InLobby(); }));
    Tap(p, "Canvas/GameOptions/BotsButton");
    ASSERT_TRUE(RunUntil([&] { return p.ctx->SceneName() == "Gameplay"; }));
    // Three bots and the player make the four of a full room.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(asked, Net(p).RoomName());
    // As the program's companions do: clients of their own that join the room by its name.
    for (int i = 1; i <= count; ++i) {
        Player& bot = Client("Bot " + std::to_string(i));
        Net(bot).ConnectUsingSettings();
        ASSERT_TRUE(RunUntil([&] { return Net(bot).IsConnected(); }));
        Net(bot).JoinRoom(asked);
    }
    ASSERT_TRUE(RunUntil([&] { return Net(p).PlayerList().size() == 4; }));
    Tap(watcher, "Canvas/GameOptions/PlayButton");
    // Longer than the list's 2 s refresh, so a listed room would have shown up by now.
    Run(2.5);
    EXPECT_TRUE(RoomRows(watcher).empty()) << "a bots room is not listed for others";
}

// Beside "Play with bots" a list picks the bots' skill; the pick is the profile's, so the next
// menu shows it and the program sends bots at it.
TEST_F(FrontDoorTest, TheBotsSkillListKeepsItsPickInTheProfile) {
    Player& p = Start("Tess");
    const std::string path = "Canvas/GameOptions/BotsSkill";
    // Looked up anew at each call, because loading the menu again below replaces the widget and a
    // kept pointer would dangle.
    auto list = [&] { return p.ctx->Find(path)->GetComponent<bs::Dropdown>(); };
    ASSERT_NE(p.ctx->Find(path), nullptr);
    ASSERT_TRUE(RunUntil([&] { return Net(p).InLobby(); }));
    EXPECT_EQ(list()->options,
              std::vector<std::string>(BotSkillChoice::kOptions.begin(), BotSkillChoice::kOptions.end()));
    EXPECT_EQ(list()->CaptionText(), "Bots: mixed") << "a fresh profile mixes them, as before";
    EXPECT_EQ(BotSkillChoice::Stored(*p.ctx), BotSkillChoice::kMix);
    // It stands clear of the menu's other buttons.
    const bs::Rect own = p.ctx->Find(path)->GetComponent<bs::UIRect>()->ScreenRect();
    for (const char* other :
         {"BotsButton", "PlayButton", "QuickMatchButton", "ShopButton", "DisastersButton"}) {
        const bs::Rect r =
            p.ctx->Find(std::string("Canvas/GameOptions/") + other)->GetComponent<bs::UIRect>()->ScreenRect();
        // Two rectangles are apart once a gap exists on one axis. Sharing an edge counts as apart:
        // a right edge at 200 and a left edge at 200 pass.
        const bool apart = own.min.x >= r.Max().x || r.min.x >= own.Max().x || own.min.y >= r.Max().y ||
                           r.min.y >= own.Max().y;
        EXPECT_TRUE(apart) << other;
    }

    Tap(p, path);
    ASSERT_TRUE(list()->IsExpanded());
    // Options count from zero, so 3 is the fourth entry. Its place is read after the list has
    // opened.
    const glm::vec2 expert = list()->OptionScreenRect(3).Center();
    p.ctx->input().TouchDown(0, expert);
    Step();
    p.ctx->input().TouchUp(0, expert);
    Step();
    EXPECT_EQ(list()->CaptionText(), "Bots: expert");
    EXPECT_EQ(BotSkillChoice::Stored(*p.ctx), BotSkill::kExpert);

    p.ctx->LoadScene("MainMenu");
    ASSERT_TRUE(RunUntil([&] { return Net(p).InLobby(); }));
    EXPECT_EQ(list()->CaptionText(), "Bots: expert") << "the next menu shows the kept pick";
    // Written past the list, which offers no such value, to test how a stored number outside the
    // levels is read.
    LocalProfile::SetInt(*p.ctx, BotSkillChoice::PROPERTY_BOTS_SKILL, 7);
    EXPECT_EQ(BotSkillChoice::Stored(*p.ctx), BotSkillChoice::kMix) << "what no level means reads as a mix";
}

// A mode is looked up by number or from a room's properties. The numbers -1 and 99 lie beyond both
// ends of the list. In the properties a missing key and the text "2" both give Classic, since text
// is not converted, while the integer 1 gives Ultra.
TEST(ServerManagerModes, ModeNamesComeFromTheSharedListAndUnknownValuesReadClassic) {
    EXPECT_EQ(ServerManager::GetRoomGameMode(2), "Protector");
    EXPECT_EQ(ServerManager::GetRoomGameMode(-1), "Classic");
    EXPECT_EQ(ServerManager::GetRoomGameMode(99), "Classic");
    EXPECT_EQ(ServerManager::GetRoomGameMode(bs::net::Properties{}), "Classic");
    EXPECT_EQ(ServerManager::GetRoomGameMode(bs::net::Properties{{"KEY_GAME_MODE", std::string("2")}}),
              "Classic");
    EXPECT_EQ(ServerManager::GetRoomGameMode(bs::net::Properties{{"KEY_GAME_MODE", 1}}), "Ultra");
}

}  // namespace
