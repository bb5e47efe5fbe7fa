// A new player's first match on the real menu and match scenes, with a second player in the room
// so that the round starts: the hints of the build phase show one at a time, each leaving as its
// step is done by taps on the HUD or blocks standing around the player, and a player who has
// survived a stage is taught nothing.

#include <gtest/gtest.h>

#include <algorithm>

#include "MenuFixture.h"
#include "building/Grid.h"
#include "building/PropSpawner.h"
#include "core/DisasterManager.h"
#include "economy/LocalProfile.h"
#include "economy/SharedPrefsManager.h"
#include "frontend/FirstMatchHints.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/ui/Text.h"
#include "player/CameraController.h"
#include "player/PlayerStatus.h"

namespace {

using Hint = FirstMatchHints::Step;

class FirstMatchHintsTest : public MenuTest {
protected:
    // Ann makes a room from the menu, Bob joins it, and the round opens its build phase.
    Player& IntoTheBuildPhase(const std::function<void(Player&)>& before = {}) {
        Player& ann = Start("Annie");
        if (before) before(ann);
        EXPECT_TRUE(RunUntil([&] { return Net(ann).InLobby(); }));
        Tap(ann, "Canvas/GameOptions/PlayButton");
        Type(ann, "Canvas/MatchPanel/RoomName", "first match");
        Tap(ann, "Canvas/MatchPanel/CreateButton");
        EXPECT_TRUE(RunUntil([&] { return ann.ctx->SceneName() == "Gameplay" && Net(ann).InRoom(); }));
        Player& bob = Client("Bobby");
        Net(bob).ConnectUsingSettings();
        EXPECT_TRUE(RunUntil([&] { return Net(bob).IsConnected(); }));
        Net(bob).JoinRoom("first match");
        EXPECT_TRUE(RunUntil(
            [&] {
                auto* m = DisasterManager::GetDisasterManager(*ann.ctx);
                return m && m->canBuild;
            },
            40));
        return ann;
    }
    static FirstMatchHints& Hints(Player& p) {
        return *p.ctx->Find("Canvas/Hint")->GetComponent<FirstMatchHints>();
    }
    static std::string Line(Player& p) {
        if (!Active(p, "Canvas/Hint/Panel")) return "";
        return p.ctx->Find("Canvas/Hint/Panel/Text")->GetComponent<bs::Text>()->text;
    }
    static glm::vec3 Body(Player& p) {
        return PlayerStatus::currentPlayerStatus(*p.ctx)->transform().Position();
    }
    static glm::vec3 Cell(Player& p) {
        const glm::vec3 b = Body(p);
        return *Grid::GetGrid(*p.ctx)->GetNearestBlock(b.x, b.y, b.z);
    }
    static void Block(Player& p, const glm::vec3& at) {
        ASSERT_NE(Net(p).Instantiate("prop_box1", at, glm::quat(1, 0, 0, 0)), nullptr);
    }
};

}  // namespace

TEST_F(FirstMatchHintsTest, EachHintLeavesOnceItsStepIsDone) {
    Player& ann = IntoTheBuildPhase();
    PropSpawner* tool = PropSpawner::GetPropSpawner(*ann.ctx);
    ASSERT_FALSE(tool->buildMode) << "the panel opens a few seconds into the build phase";
    Step();
    EXPECT_EQ(Line(ann), FirstMatchHints::Line(Hint::OpenPanel));
    ASSERT_EQ(DialogTitle(ann), "Next Disaster");
    ConfirmDialog(ann);
    Tap(ann, "BuildingHUD/BuildButton");
    EXPECT_EQ(Line(ann), FirstMatchHints::Line(Hint::Place));

    CameraController::staticReference(*ann.ctx)->verticalLookCamera = 60;  // the ground ahead
    Run(1.5);                                                              // while the panel slides in
    Tap(ann, "BuildingHUD/Inventory/PlaceButton");
    Run(0.2);
    EXPECT_EQ(Line(ann), FirstMatchHints::Line(Hint::Ring));

    // The ring around the player, as more taps would stand it; then the roof over the head.
    const glm::vec3 cell = Cell(ann), body = Body(ann);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz)
            if (dx || dz) Block(ann, {cell.x + dx * 2.0f, body.y, cell.z + dz * 2.0f});
    Run(0.2);
    EXPECT_EQ(Line(ann), FirstMatchHints::Line(Hint::Ring)) << "one row is no wall yet";
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz)
            if (dx || dz) Block(ann, {cell.x + dx * 2.0f, body.y + 2.0f, cell.z + dz * 2.0f});
    Run(0.2);
    EXPECT_EQ(Line(ann), FirstMatchHints::Line(Hint::Roof));
    Block(ann, {cell.x, body.y + 4.0f, cell.z});
    Run(0.2);
    EXPECT_EQ(Line(ann), "") << "all of the hut is done";

    // Water next: the pillar's hint, gone once the player stands high on blocks.
    DisasterManager::GetDisasterManager(*ann.ctx)->SetCurrentDisastersMethod({"DFlood"});
    Run(0.2);
    EXPECT_EQ(Line(ann), FirstMatchHints::Line(Hint::Pillar));
    PlayerStatus::currentPlayerStatus(*ann.ctx)->transform().SetPosition({cell.x, body.y + 6.2f, cell.z});
    Run(0.5);
    EXPECT_EQ(Line(ann), "");

    for (const Hint s : {Hint::OpenPanel, Hint::Place, Hint::Ring, Hint::Roof, Hint::Pillar})
        EXPECT_TRUE(Logged(ann, std::string("hint: ") + FirstMatchHints::Line(s)))
            << "the log tells each hint";
    EXPECT_EQ(LocalProfile::GetInt(*ann.ctx, FirstMatchHints::kDoneKey), 31)
        << "every step kept in the profile";
}

TEST_F(FirstMatchHintsTest, APlayerWhoSurvivedAStageIsTaughtNothing) {
    Player& ann = IntoTheBuildPhase([](Player& p) { SharedPrefsManager::Survived(*p.ctx, 1); });
    Run(8);  // the panel opens by itself
    EXPECT_EQ(Line(ann), "");
    EXPECT_FALSE(std::any_of(ann.log.begin(), ann.log.end(),
                             [](const std::string& l) { return l.rfind("hint: ", 0) == 0; }));
}
