// A dialog over the gameplay scene as it ships, tapped through the interface
// event system like a finger would.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/Dialog.h"
#include "core/GameResources.h"
#include "core/ModeManager.h"
#include "economy/LocalProfile.h"
#include "platform/client/ClientSystems.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"
#include "player/CameraController.h"
#include "player/PlayerStatus.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class DialogOverHudTest : public ::testing::Test {
protected:
    DialogOverHudTest() {
        bs::ClientSetup setup;
        setup.name = "taps";
        setup.assetsDir = BRICKSTORM_ASSETS;
        setup.seed = 4;
        ctx = bs::MakeClient(std::move(setup));
        profileDir = (std::filesystem::temp_directory_path() / "bs-taps-XXXXXX").string();
        if (!mkdtemp(profileDir.data()) || !LocalProfile::Open(*ctx, profileDir))
            ADD_FAILURE() << "no profile";
        auto* net = bs::net::Network::Of(*ctx);
        bs::net::RoomOptions options;
        options.properties.Set(GameResources::Keys::KEY_GAME_MODE, GameResources::Game::Classic);
        net->CreateRoom("taps", options);
        Frames(1);
        net->LoadLevel("Gameplay");
        for (int i = 0; i < 120 && !PlayerStatus::currentPlayerStatus(*ctx).Get(); ++i) Frames(1);
    }
    ~DialogOverHudTest() override {
        LocalProfile::Close(*ctx);
        ctx.reset();
        std::filesystem::remove_all(profileDir);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ctx->Frame(kDt);
    }
    void Tap(glm::vec2 p) {
        ctx->input().TouchDown(0, p);
        Frames(1);
        ctx->input().TouchUp(0, p);
        Frames(2);
    }
    bs::UIRect& Rect(const char* path) { return *ctx->Find(path)->GetComponent<bs::UIRect>(); }
    // Puts the block where its origin shows at a screen point, at a depth the build tool aims to.
    void PlaceOnScreen(bs::GameObject& block, glm::vec2 screenPoint) {
        bs::Camera& camera = *CameraController::currentCamera(*ctx);
        block.transform().SetPosition(camera.ScreenPointToRay(screenPoint).GetPoint(4.0f));
        Frames(2);
    }

    std::unique_ptr<bs::Context> ctx;
    std::string profileDir;
};

TEST_F(DialogOverHudTest, TappingOkayOverTheBlockToolsClosesTheDialogAndLeavesTheBlock) {
    ASSERT_NE(CameraController::currentCamera(*ctx).Get(), nullptr);
    auto* net = bs::net::Network::Of(*ctx);
    bs::GameObject* block = net->Instantiate("prop_box1", glm::vec3(0, -50, 0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(block, nullptr);
    block->transform().SetLocalScale(glm::vec3(2.0f));
    const glm::vec2 middle(ctx->screen().width / 2, ctx->screen().height / 2);
    Frames(30);  // the view settles after the spawn
    PlaceOnScreen(*block, middle);
    ASSERT_TRUE(ctx->Find("BuildingHUD/PropTools")) << "the tools of the aimed block show";

    bool okay = false;
    Dialog::ShowAlert(*ctx, "Info", "Hold on", [&](Dialog&) { okay = true; });
    Frames(60);  // the dialog has popped in and settled
    const glm::vec2 ok = Rect("Canvas/AlertDialog/Buttons/OkButton").ScreenCenter();
    // The player turns until the block's "Remove" lies right under "OK".
    // (The tools hang below the block's lowest corner on screen, which moves with perspective:
    // a few corrections bring them there.)
    glm::vec2 aim = middle;
    for (int i = 0; i < 6 && !Rect("BuildingHUD/PropTools/DestroyButton").ContainsScreenPoint(ok); ++i) {
        aim += ok - Rect("BuildingHUD/PropTools/DestroyButton").ScreenCenter();
        PlaceOnScreen(*block, aim);
        ASSERT_TRUE(ctx->Find("BuildingHUD/PropTools")) << "the block is still aimed at";
    }
    ASSERT_TRUE(Rect("BuildingHUD/PropTools/DestroyButton").ContainsScreenPoint(ok));

    Tap(ok);
    EXPECT_TRUE(okay);
    EXPECT_EQ(ctx->FindObjectOfType<Dialog>(), nullptr) << "the dialog stayed open";
    EXPECT_TRUE(block->Life().Alive()) << "the tap removed the block under the dialog";
}

TEST_F(DialogOverHudTest, TouchesBesideADialogReachNothingUnderItsDimming) {
    ASSERT_NE(ctx->FindObjectOfType<ModeManager>(), nullptr);
    ctx->FindObjectOfType<ModeManager>()->HideWaitingPanel();  // the match is on
    Frames(30);
    Dialog::ShowAlert(*ctx, "Next Disaster", "Tsunami");
    Frames(60);
    const bs::Rect box = Rect("Canvas/AlertDialog").ScreenRect();
    bs::Canvas* menuCanvas = ctx->FindObjectOfType<ModeManager>()->menu.Get();
    ASSERT_NE(menuCanvas, nullptr);
    bs::GameObject* menu = &menuCanvas->object();
    ASSERT_FALSE(menu->ActiveSelf());
    // A drag across the look area beside the dialog leaves the view where it was.
    auto* look = CameraController::staticReference(*ctx).Get();
    ASSERT_NE(look, nullptr);
    const float yaw = look->currentRotation.y;
    glm::vec2 from(ctx->screen().width * 0.9f, ctx->screen().height * 0.5f);
    ASSERT_FALSE(box.Contains(from));
    ctx->input().TouchDown(0, from);
    for (int i = 1; i <= 10; ++i) {
        Frames(1);
        ctx->input().TouchMove(0, from - glm::vec2(8.0f * i, 0.0f));
    }
    ctx->input().TouchUp(0, from - glm::vec2(80.0f, 0.0f));
    Frames(2);
    EXPECT_EQ(look->currentRotation.y, yaw) << "the view turned under the dialog";
    const glm::vec2 menuButton = Rect("Canvas/MenuButton").ScreenCenter();
    ASSERT_FALSE(box.Contains(menuButton)) << "the Menu button lies beside the dialog";
    Tap(menuButton);
    EXPECT_FALSE(menu->ActiveSelf()) << "the Menu button took a tap through the dimming";

    EXPECT_TRUE(ctx->FindObjectOfType<Dialog>()) << "a tap beside the dialog does not close it";

    // The back key answers the dialog and only the dialog: the pause menu stays shut.
    ctx->input().SetKey("Escape", true);
    Frames(1);
    ctx->input().SetKey("Escape", false);
    Frames(2);
    EXPECT_EQ(ctx->FindObjectOfType<Dialog>(), nullptr) << "the back key left the dialog open";
    EXPECT_FALSE(menu->ActiveSelf()) << "one press also opened the pause menu";
    Tap(menuButton);
    EXPECT_TRUE(menu->ActiveSelf()) << "with the dialog gone the same tap opens the menu";
}

}  // namespace
