// The main menu on the real scene, played through its widgets against the in-process room server.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "MenuFixture.h"
#include "core/Dialog.h"
#include "core/DialogAnimation.h"
#include "core/DisasterManager.h"
#include "core/GameResources.h"
#include "core/MultiTag.h"
#include "economy/SharedPrefsManager.h"
#include "frontend/ShopManager.h"
#include "lobby/CompanionBots.h"
#include "lobby/ServerList.h"
#include "lobby/ServerManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Transform.h"
#include "platform/net/RoomClient.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Texture.h"
#include "platform/ui/UIRect.h"

namespace {

// Players with contexts of their own tap, type and press back in the menu, and the tests read the
// outcome from dialogs, room rows, logs, scene names and the network state. Most of them begin in
// the lobby, create or join a room through the match panel and then wait for the match scene.
// Requests are answered over several frames, so a check on the room or the scene follows a
// RunUntil or a Run, while a dialog can be read right after the tap. Players of one test share the
// fixture's server, which is how one sees the rooms of another. The last part compares rendered
// images to find text that leaves its box.
constexpr const char* kRoomName = "Canvas/MatchPanel/RoomName";

class MainMenuTest : public MenuTest {
protected:
    // A player in the menu, inside the lobby.
    Player& InLobby(const std::string& nickname) {
        // EXPECT is used here because an ASSERT cannot leave a function that returns a value.
        // After a failure the test therefore goes on with a player outside the lobby.
        Player& p = Start(nickname);
        EXPECT_TRUE(RunUntil([&] { return Net(p).InLobby(); })) << "the menu never reached the lobby";
        return p;
    }
    // Returns right after the tap on Create, so callers wait for InGameplay or read the refusal
    // dialog themselves. The mode is an index into the drop-down's options; callers pass
    // GameResources::Game values, so the two orders must agree. Mode 0 leaves the drop-down as it
    // stands, which is the first option only in a menu where nothing else was picked.
    void CreateRoom(Player& p, const std::string& name, int mode = 0) {
        // Play opens the panel; once it is open, a tap there would land on the panel itself.
        if (!Active(p, "Canvas/MatchPanel")) Tap(p, "Canvas/GameOptions/PlayButton");
        // A name refused by an earlier call may still stand in the field; clearing it makes the
        // field hold just the new one.
        p.ctx->Find(kRoomName)->GetComponent<bs::InputField>()->SetText("");
        Type(p, kRoomName, name);
        if (mode > 0) {
            Tap(p, "Canvas/MatchPanel/Mode");
            auto* list = p.ctx->Find("Canvas/MatchPanel/Mode")->GetComponent<bs::Dropdown>();
            // The option's place is asked for after the tap that opens the list. Press and release
            // get a frame each, like a finger's tap.
            const glm::vec2 at = list->OptionScreenRect(mode).Center();
            p.ctx->input().TouchDown(0, at);
            Step();
            p.ctx->input().TouchUp(0, at);
            Step();
        }
        Tap(p, "Canvas/MatchPanel/CreateButton");
    }
    // Both halves are needed: a client can be in a room while the menu is still loaded, as the
    // debug setting further down shows.
    bool InGameplay(Player& p) { return p.ctx->SceneName() == "Gameplay" && Net(p).InRoom(); }
};

TEST_F(MainMenuTest, FirstStartAsksForANicknameUntilAValidOneIsTyped) {
    Player& p = Start("");
    Step();
    EXPECT_TRUE(Logged(p, "Nickname stored: False")) << "the menu logs that no nickname is stored";
    ASSERT_EQ(DialogTitle(p), "Type your nickname");
    const bs::Text* nickname = p.ctx->Find("Canvas/GameOptions/Profile/Nickname")->GetComponent<bs::Text>();
    // A copy, because the label's own text may change while the test runs and has to be compared
    // with this one.
    const std::string shown = nickname->text;
    EXPECT_EQ(shown.rfind("Player", 0), 0u) << "a random name while none is stored: " << shown;
    Run(1.0);
    EXPECT_EQ(nickname->text, shown) << "the drawn name stays through the text's refreshes";

    // "abc" is one character short. The four blanks have the required length, so they show that
    // the check looks at more than the length.
    for (const char* refused : {"", "abc", "    "}) {
        ConfirmDialog(p, refused);
        EXPECT_EQ(DialogTitle(p), "Hey") << "\"" << refused << "\"";
        EXPECT_EQ(DialogMessage(p), "please use a valid name. Min: 4 characters.");
        // Closes the error, which brings the question back; the next round of the loop relies on
        // finding it open.
        ConfirmDialog(p);
        EXPECT_EQ(DialogTitle(p), "Type your nickname") << "the dialog opens again";
    }
    // Exactly four characters, the shortest name that is accepted.
    ConfirmDialog(p, "Tess");
    EXPECT_EQ(DialogTitle(p), "");
    EXPECT_EQ(SharedPrefsManager::Nickname(*p.ctx), "Tess");
    // Gives the label time for its next refresh and the nickname time to be published.
    Run(0.4);
    EXPECT_EQ(p.ctx->Find("Canvas/GameOptions/Profile/Nickname")->GetComponent<bs::Text>()->text, "Tess");
    EXPECT_EQ(Net(p).Nickname().value_or(""), "Tess") << "published on the room service";

    Player& again = Start("Tess");  // a later start with the nickname stored
    Step();
    EXPECT_EQ(DialogTitle(again), "");
}

TEST_F(MainMenuTest, NicknamesTheRoomServiceCannotCarryAreRefusedWithAReason) {
    Player& p = Start("");
    Step();
    // Typed text never holds control characters; pasted or stored text may.
    for (const std::string& bad : {std::string("Ann\x01y"), std::string("Ann\xC3y"), std::string(80, 'n')}) {
        ASSERT_EQ(DialogTitle(p), "Type your nickname");
        auto* d = p.ctx->FindObjectOfType<Dialog>();
        d->object().Find("InputField")->GetComponent<bs::InputField>()->text = bad;
        Tap(p, "Canvas/FieldDialog/Buttons/OkButton");
        EXPECT_EQ(DialogTitle(p), "Hey");
        // The wording is left open; what counts is that some reason is given.
        EXPECT_FALSE(DialogMessage(p).empty());
        EXPECT_FALSE(SharedPrefsManager::HasNickname(*p.ctx)) << "nothing stored for a refused name";
        // Compared with the refused name rather than with nothing, since the client may carry
        // another nickname at this point.
        EXPECT_NE(Net(p).Nickname().value_or(""), bad) << "nothing sent for a refused name";
        ConfirmDialog(p);
    }
}

TEST_F(MainMenuTest, RoomNamesAreCheckedBeforeAnythingIsSent) {
    Player& p = InLobby("Tess");
    Player& watcher = InLobby("Watcher");
    struct Case {
        std::string name;
        std::string message;  // "" : any reason
    };
    const std::vector<Case> refused = {{"", "You must use a valid name for your room"},
                                       {"   ", "You must use a valid name for your room"},
                                       {[] {  // 40 letters fit the field, but not the service's 64 bytes
                                            std::string name;
                                            // This letter takes two bytes in UTF-8, so 40 of them
                                            // make 80 bytes.
                                            for (int i = 0; i < 40; ++i) name += "\u00e9";
                                            return name;
                                        }(),
                                        ""}};
    for (const Case& c : refused) {
        CreateRoom(p, c.name);
        EXPECT_EQ(DialogTitle(p), "Info") << "\"" << c.name << "\"";
        if (!c.message.empty()) {
            EXPECT_EQ(DialogMessage(p), c.message);
        }
        ConfirmDialog(p);
    }
    // A control character cannot be typed; it can arrive with pasted text.
    p.ctx->Find(kRoomName)->GetComponent<bs::InputField>()->text = "Bad\x07room";
    // Tapped directly, because CreateRoom would first clear the field and lose the text set above.
    Tap(p, "Canvas/MatchPanel/CreateButton");
    EXPECT_EQ(DialogTitle(p), "Info");
    ConfirmDialog(p);
    // Leaves time for an answer, so a request sent by mistake would have put the player into a
    // room by now.
    Run(2.5);
    EXPECT_FALSE(Net(p).InRoom());
    EXPECT_TRUE(RoomRows(watcher).empty()) << "no room was created";
}

TEST_F(MainMenuTest, ACreatedRoomIsListedWithItsModeAndItsRowJoinsIt) {
    Player& host = InLobby("Host");
    Player& guest = InLobby("Guest");
    // The guest has the panel open before the room exists, so the row has to arrive through a
    // refresh.
    Tap(guest, "Canvas/GameOptions/PlayButton");
    CreateRoom(host, "  Storm room ", GameResources::Game::Protector);
    ASSERT_TRUE(RunUntil([&] { return InGameplay(host); }));
    EXPECT_EQ(Net(host).RoomName(), "  Storm room ") << "the name as typed, spaces and all";
    EXPECT_TRUE(Logged(host, "Event: Joined Room"));

    // One full refresh interval and a second for the answer.
    ASSERT_TRUE(RunUntil([&] { return !RoomRows(guest).empty(); }, 3.0)) << "the list refreshes every 2 s";
    // The two spaces before the bar are the name's own trailing one and the separator's.
    EXPECT_EQ(RoomRows(guest), std::vector<std::string>{"  Storm room  | Protector | 1/4"});
    // Despite its number this is the top row: in the paging test below the same button, with rooms
    // 60 to 63 listed, joins Room 60.
    Tap(guest, "Canvas/MatchPanel/Rooms/ServerList/NServerButton2");
    ASSERT_TRUE(RunUntil([&] { return InGameplay(guest); }));
    EXPECT_EQ(Net(guest).RoomName(), "  Storm room ");
    EXPECT_EQ(Net(guest).PlayerList().size(), 2u);
}

TEST_F(MainMenuTest, ARoomWithoutAModeReadsClassicAndClosedRoomsLeaveTheList) {
    Player& p = InLobby("Tess");
    Tap(p, "Canvas/GameOptions/PlayButton");
    // A plain client without the menu, so nothing adds a mode to the room's properties on the way.
    Player& other = Client("Other");
    Net(other).ConnectUsingSettings();
    ASSERT_TRUE(RunUntil([&] { return Net(other).IsConnected(); }));
    bs::net::RoomOptions bare;  // no properties at all
    bare.maxPlayers = 4;
    Net(other).JoinOrCreateRoom("bare", bare);
    ASSERT_TRUE(RunUntil([&] { return RoomRows(p).size() == 1; }, 3.0));
    EXPECT_EQ(RoomRows(p)[0], "bare | Classic | 1/4");

    // The room's one player leaves, which closes it.
    Net(other).LeaveRoom();
    ASSERT_TRUE(RunUntil([&] { return RoomRows(p).empty(); }, 3.0)) << "the old row goes";
    // The list object itself has to stay when its last row goes, or later rooms would have no
    // place to appear.
    EXPECT_TRUE(Active(p, "Canvas/MatchPanel/Rooms/ServerList"));
}

// The list shows four rooms at a time while the lobby hands out 64, so one lobby page fills 16
// pages of the list. 70 rooms need 18 pages: the lobby's second page starts at page 17 with Room
// 64, and page 18 holds the two left over, 68 and 69.
TEST_F(MainMenuTest, TheRoomListTurnsPagesOfFourThroughEveryLobbyPageAndJoinsFromAnyOfThem) {
    // 70 rooms, "Room 00" to "Room 69", each held by a plain client: more than the lobby's page of 64.
    constexpr int kRooms = 70;
    std::vector<std::unique_ptr<bs::net::RoomClient>> holders;
    // Taken from a client of the fixture, so that the holders connect with the same version as the
    // menu's players.
    const std::string version = Net(Client("probe", false)).gameVersion;
    bs::proto::RoomOptions options;
    options.maxPlayers = 4;
    for (int i = 0; i < kRooms; ++i) {
        // A bare room client has no context and no scene, which keeps 70 of them cheap. The price
        // is that the test must serve them itself.
        holders.push_back(std::make_unique<bs::net::RoomClient>(server.NewTransport()));
        holders.back()->Connect(version, "Holder" + std::to_string(i));
        char name[16];
        std::snprintf(name, sizeof name, "Room %02d", i);
        holders.back()->JoinOrCreateRoom(name, options);
    }
    // Serves the holders by hand, as they are known to this test alone. Service does the network
    // work, and the inner loop empties the event queue without looking at it.
    auto pump = [&] {
        for (auto& h : holders) {
            h->Service();
            while (h->NextEvent()) {
            }
        }
    };
    // At most 20 rounds, so a holder that cannot join ends in the assertion below and not in an
    // endless loop.
    for (int i = 0;
         i < 20 && !std::all_of(holders.begin(), holders.end(), [](auto& h) { return h->InRoom(); }); ++i) {
        pump();
        Step();
    }
    ASSERT_TRUE(std::all_of(holders.begin(), holders.end(), [](auto& h) { return h->InRoom(); }));

    Player& p = InLobby("Tess");
    Tap(p, "Canvas/GameOptions/PlayButton");
    const std::string pages = "Canvas/MatchPanel/Rooms/Pages/";
    auto pageText = [&] { return p.ctx->Find(pages + "PageText")->GetComponent<bs::Text>()->text; };
    // Builds the expected rows in the form RoomRows returns: name, mode and players. The holders
    // set no mode, hence Classic, and each sits alone in a room for four.
    auto rows = [&](std::initializer_list<int> rooms) {
        std::vector<std::string> want;
        for (int r : rooms) {
            char row[40];
            std::snprintf(row, sizeof row, "Room %02d | Classic | 1/4", r);
            want.push_back(row);
        }
        return want;
    };
    auto interactable = [&](const char* button) {
        return p.ctx->Find(pages + button)->GetComponent<bs::Button>()->interactable;
    };
    ASSERT_TRUE(RunUntil([&] { return pageText() == "Page 1 of 18"; }));
    EXPECT_EQ(RoomRows(p), rows({0, 1, 2, 3}));
    EXPECT_FALSE(interactable("PreviousButton"));
    EXPECT_TRUE(interactable("NextButton"));

    // The controls sit below the rows, clear of each other and of the panel's other controls, on a
    // 16:9, a 19.5:9 and a 4:3 screen.
    struct Size {
        int w, h;
    };
    for (const Size s : {Size{1280, 720}, Size{1170, 540}, Size{720, 540}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        p.ctx->screen().width = s.w;
        p.ctx->screen().height = s.h;
        // The new size takes a frame to reach the widgets' rectangles.
        Step();
        std::vector<std::pair<std::string, bs::Rect>> seen;
        for (const char* c : {"BotsSwitch", "CloseButton", "RoomName", "RandomNameButton", "Mode",
                              "CreateButton", "JoinButton", "JoinRandomButton", "RoomsHeader",
                              "Rooms/Pages/PreviousButton", "Rooms/Pages/PageText", "Rooms/Pages/NextButton"})
            seen.emplace_back(
                c,
                p.ctx->Find(std::string("Canvas/MatchPanel/") + c)->GetComponent<bs::UIRect>()->ScreenRect());
        for (MultiTag* row : MultiTag::FindMultiTagsContainingTag(*p.ctx, ServerList::kRowTag))
            seen.emplace_back("a room row", row->object().GetComponent<bs::UIRect>()->ScreenRect());
        // Twelve named controls and the four rows of a full page. With fewer rows the overlap
        // check would pass without having looked at them.
        ASSERT_EQ(seen.size(), 16u);
        for (size_t i = 0; i < seen.size(); ++i) {
            const bs::Rect& r = seen[i].second;
            EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.Max().x <= static_cast<float>(s.w) &&
                        r.Max().y <= static_cast<float>(s.h))
                << seen[i].first << " is off the screen";
            // Compares with the earlier entries only, so a pair is tested once: 16 rectangles make
            // 120 pairs.
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(r.Touches(seen[j].second)) << seen[i].first << " and " << seen[j].first;
        }
    }

    // From page 1, 16 taps lead to page 17. The screen keeps the last size of the loop above, so
    // the taps from here on happen at 720x540.
    for (int i = 0; i < 16; ++i) Tap(p, pages + "NextButton");
    // Page 17 is the first of lobby page 1: its rows come once the lobby answers.
    ASSERT_TRUE(RunUntil([&] { return RoomRows(p) == rows({64, 65, 66, 67}); }, 2.0)) << pageText();
    EXPECT_EQ(pageText(), "Page 17 of 18");
    Tap(p, pages + "NextButton");
    EXPECT_EQ(RoomRows(p), rows({68, 69}));
    EXPECT_EQ(pageText(), "Page 18 of 18");
    EXPECT_FALSE(interactable("NextButton"));
    // The button is disabled by now, so the tap must change nothing.
    Tap(p, pages + "NextButton");
    EXPECT_EQ(pageText(), "Page 18 of 18") << "there is no page after the last";

    // The last page's rooms close: the list goes back to the page that is now the last.
    for (int room : {68, 69}) holders[static_cast<size_t>(room)]->LeaveRoom();
    // Without this the holders' leaving would not be worked on, as no frame of the fixture serves
    // them.
    pump();
    // 68 rooms fill exactly 17 pages, so page 18, where the player stands, no longer exists.
    ASSERT_TRUE(RunUntil([&] { return pageText() == "Page 17 of 17"; }, 3.0)) << pageText();
    EXPECT_EQ(RoomRows(p), rows({64, 65, 66, 67}));

    // Back onto lobby page 0, and a row of it joins its room.
    Tap(p, pages + "PreviousButton");
    // Page 16 starts at room 15 x 4 = 60. It belongs to the lobby page left before, so its rows
    // may need an answer from the server again.
    ASSERT_TRUE(RunUntil([&] { return RoomRows(p) == rows({60, 61, 62, 63}); }, 2.0)) << pageText();
    EXPECT_EQ(pageText(), "Page 16 of 17");
    Tap(p, "Canvas/MatchPanel/Rooms/ServerList/NServerButton2");
    // The holders are served during the wait too, because the room being joined belongs to one of
    // them.
    ASSERT_TRUE(RunUntil([&] {
        pump();
        return InGameplay(p);
    }));
    EXPECT_EQ(Net(p).RoomName(), "Room 60");
}

TEST_F(MainMenuTest, TheSearchScreenJoinsARoomThatAppearsLaterAndClosingItStopsTheSearch) {
    Player& seeker = InLobby("Seeker");
    Player& quitter = InLobby("Quitter");
    Tap(seeker, "Canvas/GameOptions/QuickMatchButton");
    Tap(quitter, "Canvas/GameOptions/QuickMatchButton");
    ASSERT_TRUE(Active(seeker, "Canvas/SearchMatch"));
    // Both searches are running before one is closed, so the cancel has to stop a search and not
    // merely prevent it.
    Run(1.0);
    Tap(quitter, "Canvas/SearchMatch/CancelButton");
    EXPECT_FALSE(Active(quitter, "Canvas/SearchMatch"));
    // Several tries go by without a room to join; failing them must not end the search.
    Run(7.0);
    EXPECT_FALSE(Net(seeker).InRoom()) << "no room yet: the search goes on";

    Player& host = InLobby("Host");
    CreateRoom(host, "Later");
    ASSERT_TRUE(RunUntil([&] { return InGameplay(host); }));
    ASSERT_TRUE(RunUntil([&] { return InGameplay(seeker); }, 3.0)) << "a random join every second";
    EXPECT_EQ(Net(seeker).RoomName(), "Later");
    // The room holds two of its four players, so a search still running would get the quitter in.
    Run(3.0);
    EXPECT_FALSE(Net(quitter).InRoom()) << "a closed search never asks again";
}

TEST_F(MainMenuTest, LeavingAMatchReturnsToTheMenuThroughTheLoadingScene) {
    Player& p = InLobby("Tess");
    CreateRoom(p, "Round trip");
    ASSERT_TRUE(RunUntil([&] { return InGameplay(p); }));
    Run(1.0);
    Tap(p, "Canvas/WaitingPlayers/Dialog/HideButton");  // the host is told to wait for players first
    Tap(p, "Canvas/MenuButton");
    Tap(p, "Canvas/Menu/Panel/LeaveButton");
    // The menu is passed twice on the way back, first briefly and then after the loading scene.
    // Waiting for the scene's name alone would stop at the first, so the number of loaded scenes
    // is counted too.
    ASSERT_TRUE(RunUntil([&] { return p.scenes.size() >= 5 && Net(p).InLobby(); }, 15.0));
    EXPECT_EQ(p.scenes,
              (std::vector<std::string>{"MainMenu", "Gameplay", "MainMenu", "LoadingTest", "MainMenu"}));
    // Only the manager that took the player into the room answers its leaving: the menu's fresh
    // one stays to connect again.
    EXPECT_EQ(std::count(p.log.begin(), p.log.end(), "Left room"), 1);
    EXPECT_FALSE(Net(p).InRoom());
    EXPECT_EQ(DialogTitle(p), "") << "the nickname is kept";

    // Back in a room, one manager answers: the match loads once and leaving it is answered once.
    Run(1.0);
    CreateRoom(p, "Second round");
    ASSERT_TRUE(RunUntil([&] { return InGameplay(p); }));
    Run(1.0);
    // The log covers the whole life of the player: one entry for the first room and one for this.
    // A leftover manager from an earlier menu would add a third.
    EXPECT_EQ(std::count(p.log.begin(), p.log.end(), "Event: Joined Room"), 2);
    Tap(p, "Canvas/WaitingPlayers/Dialog/HideButton");
    Tap(p, "Canvas/MenuButton");
    Tap(p, "Canvas/Menu/Panel/LeaveButton");
    // Four more scenes follow the first five: the match, the menu, the loading scene and the menu
    // again.
    ASSERT_TRUE(RunUntil([&] { return p.scenes.size() >= 9 && Net(p).InLobby(); }, 15.0));
    EXPECT_EQ(std::count(p.log.begin(), p.log.end(), "Left room"), 2);
}

TEST_F(MainMenuTest, TheStoragePermissionGateAsksFirstAndJoinsOnTheNextPress) {
    Player& host = InLobby("Host");
    CreateRoom(host, "Gated");
    ASSERT_TRUE(RunUntil([&] { return InGameplay(host); }));
    Player& p = InLobby("Tess");
    // Under this policy the permission is missing until it is requested, so the first press finds
    // it missing and the second finds it given.
    bs::Application::Of(*p.ctx).permissionPolicy = bs::PermissionPolicy::GrantedOnRequest;
    Tap(p, "Canvas/GameOptions/PlayButton");
    ASSERT_TRUE(RunUntil([&] { return RoomRows(p).size() == 1; }, 3.0));
    Tap(p, "Canvas/MatchPanel/Rooms/ServerList/NServerButton2");
    Run(1.0);
    EXPECT_FALSE(Net(p).InRoom()) << "the first press only asks for the permission";
    // The row's press reached the permission gate once, so staying outside the room is not the
    // result of a missed tap.
    EXPECT_EQ(bs::Application::Of(*p.ctx).permissionRequests, 1);
    Tap(p, "Canvas/MatchPanel/Rooms/ServerList/NServerButton2");
    EXPECT_TRUE(RunUntil([&] { return InGameplay(p); }));
}

TEST_F(MainMenuTest, RandomNamesAndTheDebugSettingThatKeepsTheMenu) {
    Player& p = InLobby("Tess");
    Tap(p, "Canvas/GameOptions/PlayButton");
    auto* field = p.ctx->Find(kRoomName)->GetComponent<bs::InputField>();
    // The name is drawn at random, so several draws are checked for the same shape: "Room" and six
    // digits, ten characters in all.
    for (int i = 0; i < 20; ++i) {
        Tap(p, "Canvas/MatchPanel/RandomNameButton");
        ASSERT_EQ(field->text.size(), 10u) << field->text;
        EXPECT_EQ(field->text.rfind("Room", 0), 0u);
        const int number = std::stoi(field->text.substr(4));
        EXPECT_GE(number, 100000);
        EXPECT_LT(number, 999999);
    }
    // Set on the scene's manager before the tap, as it decides what joining the room does.
    p.ctx->FindObjectOfType<ServerManager>()->joinRoomDebugMode = true;
    Tap(p, "Canvas/MatchPanel/CreateButton");
    ASSERT_TRUE(RunUntil([&] { return Net(p).InRoom(); }));
    // Time for a scene change that should not come, because InRoom turns true before a scene would
    // have loaded.
    Run(1.0);
    EXPECT_EQ(p.ctx->SceneName(), "MainMenu") << "the debug setting keeps the client in the menu";
    EXPECT_FALSE(Active(p, "Canvas/Loading")) << "without the loading overlay";
}

TEST_F(MainMenuTest, PanelsOpenAndCloseWithTheirButtonsAndTheBackKey) {
    Player& p = InLobby("Tess");
    Tap(p, "Canvas/GameOptions/PlayButton");
    Tap(p, "Canvas/GameOptions/ShopButton");  // under the open panel's room list: the panel takes the touch
    ASSERT_TRUE(Active(p, "Canvas/MatchPanel"));
    EXPECT_FALSE(Active(p, "Shop/ShopPanel"));
    // A second animation on the same panel would mean that opening it adds one more.
    EXPECT_EQ(p.ctx->Find("Canvas/MatchPanel")->GetComponents<DialogAnimation>().size(), 1u);
    PressBack(p);
    EXPECT_FALSE(Active(p, "Canvas/MatchPanel"));

    Tap(p, "Canvas/GameOptions/DisastersButton");
    EXPECT_TRUE(Active(p, "Canvas/DisasterPanel"));
    EXPECT_FALSE(Active(p, "Canvas/GameOptions"));
    // Every disaster a match can draw, under the title its announcement shows.
    const std::map<std::string, std::string> announced = {{"DTsunami", "Tsunami"},
                                                          {"DFlood", "Flood"},
                                                          {"DAcidRain", "Acid Rain"},
                                                          {"DBlizzard", "Blizzard"},
                                                          {"DThunderbolts", "Thunderbolt"},
                                                          {"DBlackhole", "Black Hole"},
                                                          {"DUFOAttack", "Tractor Beam Attack"}};
    // Driven by the match's own list: a disaster added there without an entry in the map makes
    // at() throw, and one without a title object stops at the assertion.
    for (const char* disaster : DisasterManager::disasters) {
        const bs::GameObject* title = p.ctx->Find(std::string("Canvas/DisasterPanel/") + disaster + "/Title");
        ASSERT_NE(title, nullptr) << disaster;
        EXPECT_EQ(title->GetComponent<bs::Text>()->text, announced.at(disaster));
    }
    PressBack(p);
    EXPECT_FALSE(Active(p, "Canvas/DisasterPanel"));
    // The shop closes by its button and by the back key, and either way the equipped character
    // stands on the stage again, whatever was on display.
    ShopManager* shop = ShopManager::GetShopManager(*p.ctx);
    ASSERT_NE(shop, nullptr);
    // The previews on a spot of the stage that are not on their way out.
    auto livePreviews = [&](const std::string& spot) {
        int live = 0;
        // A preview being destroyed can still hang under its spot for a while, so it is left out
        // of the count.
        for (const bs::Transform* child : p.ctx->Find(spot)->transform().Children())
            live += !child->Object().IsDestroying();
        return live;
    };
    // Both ways of closing run the same checks. The second round also shows that the shop opens
    // properly again after the first.
    for (const bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "the back key" : "the Close button");
        Tap(p, "Canvas/GameOptions/ShopButton");
        EXPECT_TRUE(Active(p, "Shop/ShopPanel"));
        // Leaves the character category, so that closing has something to put back; without this
        // the checks below would hold even if closing reset nothing.
        Tap(p, "Shop/ShopPanel/CategoryWeapon");
        ASSERT_EQ(shop->enabledCategory, ShopManager::CATEGORY_WEAPON);
        if (byBackKey) {
            PressBack(p);
        } else {
            Tap(p, "Shop/ShopPanel/Close");
        }
        EXPECT_TRUE(Active(p, "Canvas/GameOptions"));
        EXPECT_FALSE(Active(p, "Shop/ShopPanel"));
        EXPECT_EQ(shop->enabledCategory, ShopManager::CATEGORY_PLAYER);
        EXPECT_EQ(livePreviews("Shop/Stage/CharacterSpawn"), 1);
        // The weapon's spot must be cleared as well, or the weapon would stay on the stage beside
        // the character.
        EXPECT_EQ(livePreviews("Shop/Stage/GunSpawn"), 0);
    }

    Tap(p, "Canvas/GameOptions/SettingsButton");
    EXPECT_TRUE(Active(p, "Canvas/SettingsPanel"));
    PressBack(p);
    EXPECT_FALSE(Active(p, "Canvas/SettingsPanel"));
    Tap(p, "Canvas/GameOptions/LoginButton");
    EXPECT_EQ(DialogMessage(p), "Coming soon login");
}

}  // namespace

namespace {

// The host's panel is watched while a guest comes and goes. Its rows are built from the room's
// players, so they have to change when somebody leaves and stay the same objects in between.
TEST_F(MainMenuTest, ThePauseMenuShowsTheRoomAndItsPlayersWithTheHostMarked) {
    Player& host = InLobby("Host");
    CreateRoom(host, "Shelter");
    ASSERT_TRUE(RunUntil([&] { return InGameplay(host); }));
    Player& guest = InLobby("Guest");
    Tap(guest, "Canvas/GameOptions/PlayButton");
    ASSERT_TRUE(RunUntil([&] { return RoomRows(guest).size() == 1; }, 3.0));
    Tap(guest, "Canvas/MatchPanel/Rooms/ServerList/NServerButton2");
    ASSERT_TRUE(RunUntil([&] { return InGameplay(guest); }));

    Tap(host, "Canvas/WaitingPlayers/Dialog/HideButton");
    Tap(host, "Canvas/MenuButton");
    Run(1.5);
    auto text = [&](const std::string& path) { return host.ctx->Find(path)->GetComponent<bs::Text>()->text; };
    EXPECT_EQ(text("Canvas/Menu/RoomPanel/RoomName"), "Shelter");
    EXPECT_EQ(text("Canvas/Menu/RoomPanel/Players"), "2/4");
    auto rows = [&] {
        std::vector<std::string> out;
        // The label is read from the row's first child, so the order of the children in the row
        // matters here.
        for (MultiTag* tag : MultiTag::FindMultiTagsContainingTag(*host.ctx, "PlayerButton"))
            out.push_back(tag->object().transform().Child(0)->Object().GetComponent<bs::Text>()->text);
        return out;
    };
    EXPECT_EQ(rows(), (std::vector<std::string>{"[HOST] Host", "Guest"}));
    // Kept to compare objects and not texts: rebuilt rows would read the same but be different
    // objects.
    bs::GameObject* first = MultiTag::FindFirst(*host.ctx, "PlayerButton");
    Run(3.0);
    EXPECT_EQ(MultiTag::FindFirst(*host.ctx, "PlayerButton"), first)
        << "not rebuilt while nobody comes or goes";

    PressBack(guest);  // the back key opens the pause menu too; only the host is asked to wait
    ASSERT_TRUE(Active(guest, "Canvas/Menu"));
    PressBack(guest);
    EXPECT_FALSE(Active(guest, "Canvas/Menu")) << "the back key closes the pause menu again";
    PressBack(guest);
    ASSERT_TRUE(Active(guest, "Canvas/Menu"));
    Tap(guest, "Canvas/Menu/Panel/LeaveButton");
    // The leaving has to reach the host through the server, and the panel has to notice it, before
    // the rows are read.
    Run(2.0);
    EXPECT_EQ(rows(), std::vector<std::string>{"[HOST] Host"});
    EXPECT_EQ(text("Canvas/Menu/RoomPanel/Players"), "1/4");
}

TEST_F(MainMenuTest, PlayWithBotsNamesItsModeAndTheRoomPanelSwitchFillsARoomItCreates) {
    Player& p = InLobby("Tess");
    // Shared by the hooks of two players below, so one list shows who asked for bots in the whole
    // test.
    std::vector<std::pair<std::string, int>> asked;
    CompanionBots::Of(*p.ctx).add = [&](const std::string& room, int n) { asked.emplace_back(room, n); };
    auto text = [&](const std::string& path) { return p.ctx->Find(path)->GetComponent<bs::Text>()->text; };
    EXPECT_EQ(text("Canvas/GameOptions/BotsButton/Mode"), "Classic");

    // The switch fills a room the panel creates, in the mode chosen there, which the bots button names.
    Tap(p, "Canvas/GameOptions/PlayButton");
    EXPECT_EQ(text("Canvas/MatchPanel/BotsSwitch/Text"), "Fill with bots: Off");
    Tap(p, "Canvas/MatchPanel/BotsSwitch");
    EXPECT_EQ(text("Canvas/MatchPanel/BotsSwitch/Text"), "Fill with bots: On");
    // The panel is already open, so CreateRoom does not tap Play again and the switch keeps its
    // state.
    CreateRoom(p, "Company", GameResources::Game::Protector);
    // Read at once, while the menu is still loaded; the match scene has no such label.
    EXPECT_EQ(text("Canvas/GameOptions/BotsButton/Mode"), "Protector");
    ASSERT_TRUE(RunUntil([&] { return InGameplay(p); }));
    // One request, for the room just created, with the three bots that fill it beside the player.
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, int>>{{"Company", 3}}));
    EXPECT_EQ(ServerManager::GetRoomGameMode(*p.ctx), "Protector");

    // A room of others joined with the switch on is theirs: no bots are sent into it.
    Player& host = InLobby("Host");
    CreateRoom(host, "Theirs");
    ASSERT_TRUE(RunUntil([&] { return InGameplay(host); }));
    Player& joiner = InLobby("Joiner");
    CompanionBots::Of(*joiner.ctx).add = [&](const std::string& room, int n) { asked.emplace_back(room, n); };
    Tap(joiner, "Canvas/GameOptions/PlayButton");
    Tap(joiner, "Canvas/MatchPanel/BotsSwitch");
    // The name is taken by the host's room, so the Create button joins that one. The switch may
    // therefore act only when a new room was really made.
    CreateRoom(joiner, "Theirs");
    ASSERT_TRUE(RunUntil([&] { return InGameplay(joiner); }));
    // Still the one request for "Company"; the joiner's hook added none.
    EXPECT_EQ(asked.size(), 1u);

    // Where the program has no bots to give, the switch says so and stays off.
    Player& alone = InLobby("Alone");
    Tap(alone, "Canvas/GameOptions/PlayButton");
    Tap(alone, "Canvas/MatchPanel/BotsSwitch");
    EXPECT_EQ(DialogMessage(alone), "There are no bots to play with here");
    EXPECT_FALSE(ServerManager::staticServerManagerReference(*alone.ctx)->fillWithBots);
}

}  // namespace

namespace {

// Pixels that differ between two drawings outside a screen rectangle (origin bottom-left) grown by
// a few pixels for the letters' rim.
int DifferingOutside(const bs::Texture& a, const bs::Texture& b, const bs::Rect& r) {
    const float rim = 4.0f;
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            // Takes the pixel's centre and turns the image's rows, counted from the top, into
            // screen heights counted from the bottom. In an image 720 high, row 0 lies at 719.5
            // and row 719 at 0.5.
            const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(a.height - y) - 0.5f);
            const bool inside = p.x >= r.min.x - rim && p.x <= r.Max().x + rim && p.y >= r.min.y - rim &&
                                p.y <= r.Max().y + rim;
            if (!inside && a.Pixel(x, y) != b.Pixel(x, y)) ++n;
        }
    return n;
}

}  // namespace

// Draws the same screen with and without the name, so the pixels that differ are the ones the name
// covers. One that differs outside the box shows text running out of it. No Step comes between the
// two drawings of a pair, so animations get no frame in which to add differences.
TEST_F(MainMenuTest, ALongNicknameStaysInItsBoxShownAndWhileTyped) {
    const std::string name = "AVeryLongNicknameThatKeepsGoingAndGoingAndGoingOnAndOnForeverX";
    // Guards the literal: the name must be very long and still be accepted by the room service.
    ASSERT_EQ(name.size(), 62u);
    Player& p = InLobby(name);
    Run(1.0);
    const int w = p.ctx->screen().width, h = p.ctx->screen().height;
    bs::GameObject* shown = p.ctx->Find("Canvas/GameOptions/Profile/Nickname");
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->GetComponent<bs::Text>()->text, name);
    bs::Texture with, without;
    ASSERT_TRUE(bs::render::RenderToImage(*p.ctx, w, h, with));
    shown->SetActive(false);
    ASSERT_TRUE(bs::render::RenderToImage(*p.ctx, w, h, without));
    // The name is shown again before the dialog part, where both drawings must have the same
    // background.
    shown->SetActive(true);
    EXPECT_EQ(DifferingOutside(with, without, shown->GetComponent<bs::UIRect>()->ScreenRect()), 0)
        << "the name runs out of its box, over the Deaths line";

    // Typed again into the nickname dialog, the name scrolls inside the field.
    Tap(p, "Canvas/GameOptions/Profile/NicknameButton");
    Run(1.0);  // the dialog pops in and settles
    const std::string field = "Canvas/FieldDialog/InputField";
    ASSERT_NE(p.ctx->Find(field), nullptr);
    Type(p, field, name);
    auto* input = p.ctx->Find(field)->GetComponent<bs::InputField>();
    // The field must hold the whole name; if it cut the text short, the drawing would fit without
    // any scrolling and prove nothing.
    ASSERT_EQ(input->text, name);
    ASSERT_TRUE(bs::render::RenderToImage(*p.ctx, w, h, with));
    input->text.clear();
    ASSERT_TRUE(bs::render::RenderToImage(*p.ctx, w, h, without));
    EXPECT_EQ(DifferingOutside(with, without, p.ctx->Find(field)->GetComponent<bs::UIRect>()->ScreenRect()),
              0)
        << "the typed name is drawn across the dialog";
}
