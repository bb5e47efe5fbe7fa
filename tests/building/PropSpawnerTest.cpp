/*
 * Checks the build tool in the offline scene: where its marker snaps, what it shows for the aimed
 * block, and how it removes and carries blocks. Each test points the camera, runs frames so that
 * the tool sees the new aim, and then reads the marker, the HUD or the block. Blocks are two units
 * high with their origin in the middle, so one on the ground sits at y = 1. The slide-in panel and
 * the joystick beside it are tested through Switch and canBuild.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include "BuildingFixture.h"
#include "building/Prop.h"
#include "building/PropHealth.h"
#include "core/LerpAnimation.h"
#include "core/MultiTag.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace {

using PropSpawnerTest = BuildingTest;

// Compares axis by axis, so a failure names the coordinate that is off.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

TEST_F(PropSpawnerTest, MarkerSnapsToTheGridAtTheAimedSurfaceHeight) {
    Build();
    Block(glm::vec3(0, 1, 0));
    Block(glm::vec3(10, 9, 10));  // hangs in the air; its underside is at y = 8
    struct Case {
        const char* what;
        glm::vec3 eye, target, marker;
    };
    // The side face is hit at x = -1; 1.2 further out is -2.2, which snaps to -2 on a grid of two
    // units, while z = 0.3 snaps to 0. On the ground, 4.3 and 1.9 snap to 4 and 2. Under the
    // hanging block the height is 8 - 1 = 7.
    const Case cases[] = {
        {"top face: own grid point, on top", {0.5f, 8, -3}, {0, 2, 0}, {0, 3, 0}},
        {"side face: 1.2 out, at the block's origin height", {-8, 1.6f, 0.3f}, {0, 1.6f, 0.3f}, {-2, 1, 0}},
        {"underside: hangs below by half its height", {10.2f, 1, 10.2f}, {10, 8, 10}, {10, 7, 10}},
        {"ground: nearest grid point, standing on it", {3, 5, -4}, {4.3f, 0, 1.9f}, {4, 1, 2}},
        {"nothing within 20 units: parked", {0, 5, 0}, {0, 30, 1}, {9999, 9999, 9999}},
    };
    for (const Case& c : cases) {
        Aim(c.eye, c.target);
        // The second frame is needed because the height lags one frame behind the aim.
        Frames(2);
        ExpectNear(Marker(), c.marker, c.what);
    }
}

TEST_F(PropSpawnerTest, HeightFollowsTheAimOneFrameLate) {
    Build();
    Block(glm::vec3(0, 1, 0));
    Aim(glm::vec3(3, 5, -4), glm::vec3(4, 0, 2));
    Frames(2);
    ExpectNear(Marker(), {4, 1, 2}, "on the ground");
    Aim(glm::vec3(0.5f, 8, -3), glm::vec3(0, 2, 0));
    Frames();
    // The grid point is already the new one, (0, 0), but the height of 1 still comes from the
    // ground. A frame later it is the top face at 2 plus half a block, 3.
    ExpectNear(Marker(), {0, 1, 0}, "first frame: the ground's height");
    Frames();
    ExpectNear(Marker(), {0, 3, 0}, "then the top face's");
}

TEST_F(PropSpawnerTest, AimedBlockShowsItsHealthAndTools) {
    Build();
    bs::GameObject* block = Block(glm::vec3(0, 1, 0));
    bs::GameObject* display = ctx.Find("BuildingHUD/PropHealth");
    bs::GameObject* tools = tool->propTools.Get();
    ASSERT_TRUE(display && tools);
    Aim(glm::vec3(0.5f, 8, -3), glm::vec3(0, 2, 0));
    Frames(2);
    // The block's origin in pixels, from which the places of the health display and the tools are
    // worked out below.
    const glm::vec3 screen = camera->WorldToScreenPoint(block->transform().Position());
    EXPECT_EQ(display->transform().Child(1)->Object().GetComponent<bs::Text>()->text, "400/400");
    ExpectNear(display->transform().Position(), {screen.x, screen.y + 80, 0}, "80 pixels above the block");
    EXPECT_TRUE(tools->ActiveSelf());
    // The tools hang below the aimed block, not over it.
    float lowest = screen.y;
    // The three low bits of i pick the sign on each axis, giving the eight corners: i = 5 is (0.5,
    // -0.5, 0.5). They are in the block's local space, so its scale and rotation count too. Screen
    // y grows upward, so the smallest value is the lowest corner.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        lowest = std::min(lowest, camera->WorldToScreenPoint(block->transform().TransformPoint(corner)).y);
    }
    EXPECT_NEAR(tools->transform().Position().x, screen.x, 1e-3f) << "tools under the block";
    EXPECT_LT(tools->transform().Position().y, lowest) << "their top below the block's lowest corner";
    // Together with the check above, this keeps the tools within 40 pixels below that corner.
    EXPECT_GT(tools->transform().Position().y, lowest - 40);

    // The tag is added while the block is already aimed at, so the tool has to look at it again in
    // the next frame.
    block->GetComponent<MultiTag>()->AddTag("NoTools");
    Frames();
    EXPECT_FALSE(tools->ActiveSelf()) << "a NoTools block gets no tools";
    EXPECT_NEAR(display->transform().Position().y, screen.y + 80, 1e-3f) << "but shows its health";

    Aim(glm::vec3(3, 5, -4), glm::vec3(4, 0, 2));
    Frames();
    EXPECT_FALSE(tools->ActiveSelf());
    ExpectNear(display->transform().Position(), {9999, 9999, 9999}, "hidden off screen");

    camera->object().SetActive(false);  // the player died: no camera until the next spawn
    // Without a target camera, the tool must get through its frame, DestroyObject and Pick without
    // touching the block, even though the old camera is turned towards it.
    tool->targetCamera.Reset();
    Aim(glm::vec3(0.5f, 8, -3), glm::vec3(0, 2, 0));
    Frames();
    EXPECT_FALSE(tools->ActiveSelf());
    tool->DestroyObject();
    tool->Pick();
    Frames();
    EXPECT_EQ(CountBlocks(), 1) << "nothing to aim with";
}

TEST_F(PropSpawnerTest, PanelStartsClosedAndMovesTheJoystick) {
    // The joystick has to be there before Build, which runs the first frames and moves it from
    // (300, 300) to its floating place.
    bs::GameObject* hud = ctx.CreateObject("PlayerHUD");
    hud->AddComponent<bs::Canvas>();
    bs::GameObject* pad = ctx.CreateObject("Joystick", hud);
    pad->AddComponent<bs::UIRect>()->anchoredPosition = glm::vec2(300, 300);
    auto* joystick = pad->AddComponent<bs::Joystick>();
    bs::GameObject* base = ctx.CreateObject("Base", pad);
    bs::GameObject* knob = ctx.CreateObject("Stick", pad);
    Build();
    // Assigned by hand, since this test makes its own base and stick instead of loading the
    // player's HUD.
    tool->joystickBase = base;
    tool->stick = knob;
    auto* slide = tool->inventory->GetComponent<LerpAnimation>();
    bs::GameObject* shown = ctx.Find("BuildingHUD/InventoryShown");
    bs::GameObject* hidden = ctx.Find("BuildingHUD/InventoryHidden");

    EXPECT_FALSE(tool->buildMode);
    EXPECT_EQ(slide->Target(), hidden) << "the first switch slides to the second end point";
    EXPECT_TRUE(joystick->hideOnRelease);
    ExpectNear(pad->transform().Position(), {0, 0, 0}, "floating joystick");

    tool->Switch();
    EXPECT_TRUE(tool->buildMode);
    EXPECT_EQ(slide->Target(), shown);
    EXPECT_FALSE(joystick->hideOnRelease);
    // The expected place is looked up by tag and not written as numbers, so the layout can change
    // without breaking the test.
    ExpectNear(pad->transform().Position(),
               MultiTag::FindFirst(ctx, "JoystickBuildModePosition")->transform().Position(),
               "fixed joystick beside the panel");
    EXPECT_TRUE(base->ActiveSelf() && knob->ActiveSelf());
    ExpectNear(knob->transform().LocalPosition(), pad->transform().LocalPosition(),
               "stick at the area's position");

    // Switch only sets the slide's target; the panel needs time to get there.
    ctx.RunFor(2.0);
    EXPECT_LT(glm::distance(tool->inventory->transform().Position(), shown->transform().Position()), 0.01f)
        << "slid in";

    // Turning building off does not close the panel at once: the tool notices it in its next frame
    // and hides the joystick parts with it.
    tool->canBuild = false;
    Frames();
    EXPECT_FALSE(tool->buildMode) << "closes in the next frame";
    EXPECT_FALSE(base->ActiveSelf() || knob->ActiveSelf());
    tool->Switch();
    EXPECT_FALSE(tool->buildMode) << "no switching while building is off";
}

TEST_F(PropSpawnerTest, DestroyObjectRemovesOnlyAnAimedBlock) {
    Build();
    Block(glm::vec3(0, 1, 0));
    Frames();
    // Three aims follow one another: the ground, which is hit but is no block, the empty sky, and
    // last the block's top face. Only the last may remove anything.
    Aim(glm::vec3(3, 5, -4), glm::vec3(4, 0, 2));
    Frames();
    tool->DestroyObject();
    Frames();
    EXPECT_NE(ctx.Find("Ground"), nullptr) << "the map stays";
    Aim(glm::vec3(0, 5, 0), glm::vec3(0, 30, 1));
    tool->DestroyObject();
    Frames();
    EXPECT_EQ(CountBlocks(), 1);

    Aim(glm::vec3(0.5f, 8, -3), glm::vec3(0, 2, 0));
    Frames();
    tool->DestroyObject();
    Frames();
    EXPECT_EQ(CountBlocks(), 0);
    // Exactly one effect, so the two failed attempts before must not have left one either.
    EXPECT_EQ(CountObjectsNamed("DestroyFx"), 1);
}

TEST_F(PropSpawnerTest, PickedBlockFollowsTheCameraAndFallsWhenDropped) {
    Build();
    bs::GameObject* block = Block(glm::vec3(0, 1, 0));
    auto* body = block->GetComponent<bs::Rigidbody>();
    Frames();
    // The ray runs along z from -6 and meets the near face at -1, which makes the grab distance 5.
    Aim(glm::vec3(0, 1, -6), glm::vec3(0, 1, 0));
    Frames();
    tool->Pick();
    ASSERT_NE(tool->grabbingObject.Get(), nullptr);
    // The block hangs under an anchor object placed at the point that was hit, so moving the
    // anchor carries the block along.
    EXPECT_EQ(block->transform().Parent(), &tool->grabbingObject->transform());
    EXPECT_NEAR(tool->grabDistance, 5.0f, 1e-3f);
    // Kinematic while held, so gravity does not pull it out of the hands.
    EXPECT_TRUE(body->isKinematic);

    Aim(glm::vec3(10, 4, -6), glm::vec3(10, 4, 0));
    ctx.RunFor(2.0);
    // The anchor stays 5 in front of the eye, -6 + 5 = -1, and the block's centre lies 1 behind it
    // at 0, just as when it was grabbed.
    ExpectNear(tool->grabbingObject->transform().Position(), {10, 4, -1}, "the anchor at the grab distance");
    ExpectNear(block->transform().Position(), {10, 4, 0}, "the block with it");
    ExpectNear(block->transform().Forward(), {0, 0, -1}, "facing away from the camera");

    tool->Pick();
    EXPECT_EQ(tool->grabbingObject.Get(), nullptr);
    // Physics takes over again once it is let go, and the block falls from 4 to its resting height
    // of 1.
    EXPECT_FALSE(body->isKinematic);
    ctx.RunFor(2.0);
    EXPECT_NEAR(block->transform().Position().y, 1.0f, 0.05f) << "landed";
    EXPECT_NEAR(block->transform().Position().x, 10.0f, 0.1f);
}

TEST_F(PropSpawnerTest, DisabledPropsHideOnlyThePlaceButton) {
    Build();
    Block(glm::vec3(0, 1, 0));
    tool->Switch();
    // Switches off new blocks only: the open panel, the marker and the tools for existing blocks
    // must go on working.
    tool->SetEnabledProps(false);
    EXPECT_FALSE(tool->allowNewProps);
    EXPECT_FALSE(tool->specialPropButton->ActiveSelf());
    EXPECT_TRUE(tool->inventory->ActiveInHierarchy());
    EXPECT_TRUE(tool->buildMode);
    Aim(glm::vec3(0.5f, 8, -3), glm::vec3(0, 2, 0));
    Frames(2);
    ExpectNear(Marker(), {0, 3, 0}, "the marker still follows the aim");
    EXPECT_TRUE(tool->propTools->ActiveSelf());
    tool->SetEnabledProps(true);
    EXPECT_TRUE(tool->specialPropButton->ActiveSelf());
}

}  // namespace
