// The gameplay scene's heads-up display at the screen sizes of phones, laid
// out: sizes of texts, rows that must not touch, the compass, and the block
// tools drawn clear of the controls.

#include <gtest/gtest.h>

#include "ViewFixture.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <stb_image_write.h>
#include <string>
#include <utility>
#include <vector>

#include "building/PropSpawner.h"
#include "core/Dialog.h"
#include "core/ModeManager.h"
#include "frontend/FirstMatchHints.h"
#include "frontend/SettingsPanel.h"
#include "frontend/SMainMenu.h"
#include "economy/PlayerSettings.h"
#include "platform/ui/Button.h"
#include "platform/client/ClientSystems.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Bar.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "player/CameraController.h"
#include "player/EulerAngles.h"

namespace {

// Builds a fresh client for each call, so no state carries over between screen sizes. Size, safe
// area and interface scale are in place before the scene loads. The scale is stored in whole
// percent and rounded, because a product such as 0.8f * 100 need not be an exact integer and a
// cast alone would cut it down. The short run at the end lets the layout settle.
std::unique_ptr<bs::Context> Gameplay(int width, int height, bs::SafeInsets insets = {}, float scale = 1.0f) {
    auto ctx = OfflineClient(width, height);
    ctx->screen().safeArea = insets;
    PlayerSettings::Of(*ctx).interfaceScale = static_cast<int>(std::lround(scale * 100));
    PlayerSettings::Apply(*ctx);
    EXPECT_TRUE(ctx->LoadSceneNow("Gameplay"));
    ctx->RunFor(0.3);
    return ctx;
}

// The rectangle is in screen pixels with the origin at the bottom left. A path that is not found
// fails the test but returns an empty rectangle, so the caller's loop carries on with the
// remaining controls.
bs::Rect ScreenRectOf(bs::Context& ctx, const char* path) {
    bs::GameObject* o = ctx.Find(path);
    EXPECT_NE(o, nullptr) << path;
    auto* rect = o ? o->GetComponent<bs::UIRect>() : nullptr;
    return rect ? rect->ScreenRect() : bs::Rect{};
}

// As a player sees it once the waiting is over and the round lets them build.
void OpenBuildPanel(bs::Context& ctx) {
    // The waiting panel is taken away before building is allowed. The panel is then opened only if
    // build mode is off, so a call in build mode leaves it as it is. It slides in over time:
    // callers that measure it must run the context afterwards, as they do with 1.5 seconds.
    ctx.FindObjectOfType<ModeManager>()->HideWaitingPanel();
    PropSpawner* spawner = PropSpawner::GetPropSpawner(ctx);
    ASSERT_NE(spawner, nullptr);
    spawner->canBuild = true;
    if (!spawner->buildMode) spawner->SwitchBuildingPanel();
}

// The screen as drawn now; kept as a PNG in BRICKSTORM_VIEW_SHOTS when that names a folder.
bs::Texture Drawn(bs::Context& ctx, const std::string& name) {
    // The picture has the size the context's screen has at this moment, so rectangles read from
    // the same context fit it.
    bs::Texture image;
    EXPECT_TRUE(bs::render::RenderToImage(ctx, ctx.screen().width, ctx.screen().height, image));
    if (const char* dir = std::getenv("BRICKSTORM_VIEW_SHOTS")) {
        const std::string path = (std::filesystem::path(dir) / (name + ".png")).string();
        // Four channels of one byte each make a row width * 4 bytes long. The file is for people
        // to look at; the checks use the returned image and do not depend on its being written.
        stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4);
    }
    return image;
}

// Pixels that differ between two drawings inside a screen rectangle (origin bottom-left), by more
// than the odd step of a channel that the software renderer's blending gives a control when other
// elements join its batch (seen at 80% and at 4:3, never more than 3 of 255).
constexpr float kDrawnOver = 8.0f / 255.0f;
// Turns the rectangle into rows counted from the top, clips it to the image and counts a pixel
// once if one or more of its channels, alpha included, is over the limit. A step of 3 of 255 is
// ignored and a step of 9 counts. A rectangle outside the image gives 0, so a zero result means
// something only for a control known to be on the screen.
int DifferingIn(const bs::Texture& a, const bs::Texture& b, const bs::Rect& r) {
    const int x0 = std::max(0, static_cast<int>(r.min.x)),
              x1 = std::min(a.width, static_cast<int>(r.Max().x));
    const int y0 = std::max(0, a.height - static_cast<int>(r.Max().y));
    const int y1 = std::min(a.height, a.height - static_cast<int>(r.min.y));
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (glm::any(glm::greaterThan(glm::abs(a.Pixel(x, y) - b.Pixel(x, y)), glm::vec4(kDrawnOver)))) ++n;
    return n;
}

}  // namespace

// Multiplies each font size by the scale of the canvas it belongs to, because the sizes are in the
// canvas's design units. At a scale of 0.75, a size of 18 gives 13.5 pixels and fails, while 19
// gives 14.25 and passes.
TEST(HudLayout, EveryTextIsAtLeastFourteenPixelsHighAt960x540) {
    auto ctx = Gameplay(960, 540);
    // The dialogs are made on demand: one of each kind joins the scene for the count.
    ASSERT_NE(ctx->Instantiate("AlertDialog", glm::vec3(0.0f), glm::quat(1, 0, 0, 0), ctx->Find("Canvas")),
              nullptr);
    ASSERT_NE(ctx->Instantiate("FieldDialog", glm::vec3(0.0f), glm::quat(1, 0, 0, 0), ctx->Find("Canvas")),
              nullptr);
    int checked = 0;
    auto check = [&](bs::Component& c, int fontSize) {
        const bs::Canvas* canvas = bs::Canvas::Of(c.object());
        // Inside a lambda this leaves the lambda and not the test, so one element without a canvas
        // is reported and the remaining ones are still checked.
        ASSERT_NE(canvas, nullptr) << c.object().Name();
        EXPECT_GE(fontSize * canvas->ScaleFactor(), 14.0f)
            << c.object().Name() << " under " << canvas->object().Name();
        ++checked;
    };
    for (auto* t : ctx->FindObjectsOfType<bs::Text>(true)) check(*t, t->fontSize);
    // A bar that shows no text is passed over, since its font size draws nothing.
    for (auto* b : ctx->FindObjectsOfType<bs::Bar>(true))
        if (b->showText) check(*b, b->fontSize);
    for (auto* f : ctx->FindObjectsOfType<bs::InputField>(true)) check(*f, f->fontSize);
    for (auto* d : ctx->FindObjectsOfType<bs::Dropdown>(true)) check(*d, d->fontSize);
    // Guards against a search that finds next to nothing, in which case the size checks would pass
    // without having checked much.
    EXPECT_GT(checked, 30);
}

TEST(HudLayout, TheInformationLineNeverTouchesTheStageOrTheClock) {
    struct Size {
        int w, h;
    };
    // 16:9 small and large, 19.5:9 and 4:3 phones.
    for (const Size s : {Size{640, 360}, Size{960, 540}, Size{1280, 720}, Size{1170, 540}, Size{720, 540}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        // Loads the scene anew at each size, so the rectangles come from a layout made for that
        // size and not from one that was resized.
        auto ctx = Gameplay(s.w, s.h);
        const bs::Rect info = ScreenRectOf(*ctx, "Canvas/InformationPanel");
        EXPECT_FALSE(Touch(info, ScreenRectOf(*ctx, "Canvas/Stage")));
        EXPECT_FALSE(Touch(info, ScreenRectOf(*ctx, "Canvas/TimeText")));
        EXPECT_FALSE(Touch(info, ScreenRectOf(*ctx, "PlayerHUD/HealthBar")));
        auto* text = ctx->Find("Canvas/InformationPanel/Text")->GetComponent<bs::Text>();
        // The rectangles above are those of the text shown now. With wrapping off, a longer count
        // cannot add a second line below the first.
        EXPECT_FALSE(text->wrap) << "one line, whatever the counts";
    }
}

// Turns the player's look to the four directions and asks which letter stands highest on the dial,
// then checks left against right once.
TEST(HudLayout, TheCompassLettersTurnWithTheLook) {
    auto ctx = Gameplay(960, 540);
    bs::Camera* camera = CameraController::currentCamera(*ctx).Get();
    ASSERT_NE(camera, nullptr);
    auto top = [&] {
        std::string best;
        // Starts below any position on the screen, so the first letter is taken in any case.
        // Screen y grows upwards, so the greatest centre is the letter at the top.
        float y = -1e9f;
        for (const char* l : {"N", "E", "S", "W"}) {
            const float ly = ScreenRectOf(*ctx, (std::string("PlayerHUD/Compass/") + l).c_str()).Center().y;
            if (ly > y) y = ly, best = l;
        }
        return best;
    };
    struct Case {
        float yaw;
        const char* facing;
    };
    for (const Case c : {Case{0, "N"}, Case{90, "E"}, Case{180, "S"}, Case{-90, "W"}}) {
        // Sets the yaw the camera controller holds and lets a second pass, so that the camera and
        // then the dial can follow before the letters are read.
        CameraController::staticReference(*ctx)->currentRotation.y = c.yaw;
        ctx->RunFor(1.0);
        EXPECT_EQ(top(), c.facing) << "yaw " << c.yaw;
    }
    // Facing north, east is on the right of the dial.
    CameraController::staticReference(*ctx)->currentRotation.y = 0;
    ctx->RunFor(1.0);
    // Needed beside the four cases above: a mirrored dial that also turned the wrong way would
    // bring the right letter to the top each time, but would have east on the left.
    EXPECT_GT(ScreenRectOf(*ctx, "PlayerHUD/Compass/E").Center().x,
              ScreenRectOf(*ctx, "PlayerHUD/Compass/W").Center().x);
}

// Works through nine pairings of screen shape and interface scale. In each it checks the controls
// at rest, then the open block panel against its neighbours, and last the drawn hint and captions.
// The first two compare rectangles; the last compares pixels, because something may draw outside
// its own rectangle.
TEST(HudLayout, OnWideAndSquarishPhonesEveryControlStaysOnScreenAndClearOfTheOthers) {
    struct Size {
        int w, h;
    };
    const char* const controls[] = {
        "PlayerHUD/JumpButton",  "PlayerHUD/FireButton",    "PlayerHUD/HealthBar",
        "PlayerHUD/Compass",     "PlayerHUD/WeaponSlot0",   "PlayerHUD/WeaponSlot1",
        "PlayerHUD/WeaponSlot2", "BuildingHUD/BuildButton", "EconomyHUD/Counters",
        "Canvas/Stage",          "Canvas/TimeText",         "Canvas/DisasterIcon",
        "Canvas/MenuButton",     "Canvas/InformationPanel", "Canvas/Hint",
        "Canvas/Captions"};
    // 16:9, 19.5:9 and 4:3, at the smallest, the usual and the largest interface scale.
    for (const float scale : {0.8f, 1.0f, 1.2f})
    for (const Size s : {Size{1280, 720}, Size{1170, 540}, Size{720, 540}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " at " + std::to_string(scale));
        auto ctx = Gameplay(s.w, s.h, {}, scale);
        std::vector<std::pair<const char*, bs::Rect>> rects;
        for (const char* c : controls) {
            const bs::Rect r = ScreenRectOf(*ctx, c);
            EXPECT_GE(r.min.x, 0.0f) << c;
            EXPECT_GE(r.min.y, 0.0f) << c;
            EXPECT_LE(r.min.x + r.size.x, static_cast<float>(s.w)) << c;
            EXPECT_LE(r.min.y + r.size.y, static_cast<float>(s.h)) << c;
            // Compares each control with the ones before it and then adds it to the list, so each
            // pair is looked at once: 120 pairs for these 16 controls.
            for (const auto& [other, o] : rects) EXPECT_FALSE(Touch(r, o)) << c << " and " << other;
            rects.emplace_back(c, r);
        }

        // The block panel slides up between the joystick and the Fire button while building.
        OpenBuildPanel(*ctx);
        ctx->RunFor(1.5);
        // The neighbours of the open panel. The joystick is in this list though it is not among
        // the controls above.
        const char* const beside[] = {
            "PlayerHUD/Joystick",      "PlayerHUD/JumpButton",  "PlayerHUD/FireButton",
            "PlayerHUD/WeaponSlot0",   "PlayerHUD/WeaponSlot1", "PlayerHUD/WeaponSlot2",
            "BuildingHUD/BuildButton", "Canvas/Hint",           "Canvas/Captions"};
        const char* const panel[] = {"BuildingHUD/Inventory", "BuildingHUD/Inventory/PlaceButton",
                                     "BuildingHUD/Inventory/Block_prop_box1",
                                     "BuildingHUD/Inventory/Block_prop_steel1"};
        const bs::Rect inventory = ScreenRectOf(*ctx, "BuildingHUD/Inventory");
        EXPECT_GE(inventory.min.x, 0.0f);
        EXPECT_GE(inventory.min.y, 0.0f) << "slid fully in";
        EXPECT_LE(inventory.Max().x, static_cast<float>(s.w));
        for (const char* p : panel) {
            const bs::Rect r = ScreenRectOf(*ctx, p);
            // A rectangle without width would hardly touch anything, so the checks for touching
            // are backed by one that the part has a size.
            EXPECT_GT(r.size.x, 0.0f) << p;
            for (const char* c : beside) EXPECT_FALSE(Touch(r, ScreenRectOf(*ctx, c))) << p << " and " << c;
        }

        // A first match's longest hint and two captions, drawn: every control looks the same with
        // them and without them.
        const std::string name = "hint-" + std::to_string(s.w) + "x" + std::to_string(s.h) + "-" +
                                 std::to_string(static_cast<int>(scale * 100));
        // The reference has to be drawn before the hint and captions are switched on below. No
        // time is run between the two drawings, so the world does not move and what differs is the
        // two texts with their panels.
        const bs::Texture without = Drawn(*ctx, name + "-hidden");
        const std::pair<const char*, std::string> shown[] = {
            {"Canvas/Hint", FirstMatchHints::Line(FirstMatchHints::Step::Roof)},
            {"Canvas/Captions", "[Blizzard wind howls]\n[Thunder]"}};
        for (const auto& [path, text] : shown) {
            // The first child of each element is what is switched on; the outer object is the one
            // measured above, so its place was already checked against the other controls while
            // nothing was showing in it.
            ctx->Find(path)->transform().Child(0)->Object().SetActive(true);
            ctx->Find(std::string(path) + "/Panel/Text")->GetComponent<bs::Text>()->text = text;
        }
        const bs::Texture with = Drawn(*ctx, name);
        // Proves that the hint and the captions really are drawn. Without it, the zero counts that
        // follow would also hold if neither had appeared.
        for (const auto& [path, text] : shown)
            EXPECT_GT(DifferingIn(with, without, ScreenRectOf(*ctx, path)), 0) << path << " shows";
        for (const char* c : controls) {
            // These two are the ones that were switched on, so their own areas are expected to
            // change.
            if (std::string(c) == "Canvas/Hint" || std::string(c) == "Canvas/Captions") continue;
            EXPECT_EQ(DifferingIn(with, without, ScreenRectOf(*ctx, c)), 0) << "drawn over " << c;
        }
        for (const char* c : panel) EXPECT_EQ(DifferingIn(with, without, ScreenRectOf(*ctx, c)), 0) << c;
    }
}

// Places a block on the line through the middle of the screen at three distances and checks the
// buttons that appear for it: on the screen, clear of the controls by rectangle, and at the
// nearest distance also by drawn pixels.
TEST(HudLayout, TheToolsOfAnAimedBlockStayClearOfEveryControl) {
    struct Size {
        int w, h;
    };
    const char* const controls[] = {"PlayerHUD/JumpButton",
                                    "PlayerHUD/FireButton",
                                    "PlayerHUD/HealthBar",
                                    "PlayerHUD/Compass",
                                    "PlayerHUD/WeaponSlot0",
                                    "PlayerHUD/WeaponSlot1",
                                    "PlayerHUD/WeaponSlot2",
                                    "PlayerHUD/AimMark",
                                    "BuildingHUD/BuildButton",
                                    "EconomyHUD/Counters",
                                    "Canvas/Stage",
                                    "Canvas/TimeText",
                                    "Canvas/DisasterIcon",
                                    "Canvas/MenuButton",
                                    "Canvas/InformationPanel/Text",
                                    "BuildingHUD/Inventory/PlaceButton",
                                    "BuildingHUD/Inventory/Block_prop_box1",
                                    "BuildingHUD/Inventory/Block_prop_brick1",
                                    "BuildingHUD/Inventory/Block_prop_stone1",
                                    "BuildingHUD/Inventory/Block_prop_steel1"};
    // 16:9, 19.5:9 and 4:3; a block right in front (its tools would hang off the screen), at arm's
    // length and further off.
    for (const Size s : {Size{1280, 720}, Size{1170, 540}, Size{720, 540}}) {
        auto ctx = Gameplay(s.w, s.h);
        OpenBuildPanel(*ctx);
        ctx->RunFor(1.5);
        bs::Camera* camera = CameraController::currentCamera(*ctx).Get();
        ASSERT_NE(camera, nullptr);
        // The block is created far below the scene and moved into view for each distance, so one
        // block serves the whole loop.
        bs::GameObject* block =
            bs::net::Network::Of(*ctx)->Instantiate("prop_box1", glm::vec3(0, -50, 0), glm::quat(1, 0, 0, 0));
        ASSERT_NE(block, nullptr);
        for (const float distance : {1.6f, 3.0f, 8.0f}) {
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + ", block " +
                         std::to_string(distance) + " ahead");
            const glm::vec2 middle(s.w / 2, s.h / 2);
            // The point lies on the ray through the centre of the screen, so the block is the one
            // aimed at whichever way the camera looks. The distance is counted along that ray from
            // where it starts.
            block->transform().SetPosition(camera->ScreenPointToRay(middle).GetPoint(distance));
            ctx->RunFor(0.1);
            // Ends the test here if the tools did not come up, since the rectangles of the two
            // buttons would then be empty and tell nothing about their place.
            ASSERT_NE(ctx->Find("BuildingHUD/PropTools"), nullptr) << "the tools of the aimed block show";
            for (const char* tool :
                 {"BuildingHUD/PropTools/DestroyButton", "BuildingHUD/PropTools/PickButton"}) {
                const bs::Rect r = ScreenRectOf(*ctx, tool);
                EXPECT_GE(r.min.x, 0.0f) << tool;
                EXPECT_GE(r.min.y, 0.0f) << tool;
                EXPECT_LE(r.Max().x, static_cast<float>(s.w)) << tool;
                EXPECT_LE(r.Max().y, static_cast<float>(s.h)) << tool;
                for (const char* c : controls)
                    EXPECT_FALSE(Touch(r, ScreenRectOf(*ctx, c))) << tool << " and " << c;
            }
            // On the drawn screen every control looks the same with the tools shown and without them
            // (drawn where they would hang off the screen, the case that moves them most).
            if (distance != 1.6f) continue;
            const std::string name = "tools-" + std::to_string(s.w) + "x" + std::to_string(s.h) + "-" +
                                     std::to_string(static_cast<int>(distance * 10));
            const bs::Texture with = Drawn(*ctx, name);
            PropSpawner* spawner = PropSpawner::GetPropSpawner(*ctx);
            // The spawner is switched off before its tools are hidden, so that it does not bring
            // them back while the second picture is drawn.
            spawner->SetEnabled(false);
            spawner->propTools->SetActive(false);
            const bs::Texture without = Drawn(*ctx, name + "-hidden");
            // The spawner has to work again for the following distances, where the tools must show
            // once more after having been hidden here.
            spawner->SetEnabled(true);
            for (const char* c : controls)
                EXPECT_EQ(DifferingIn(with, without, ScreenRectOf(*ctx, c)), 0)
                    << "the tools draw over " << c;
        }
    }
}

// Walks over the active interface rectangles in three states of the same scene and sorts them into
// backdrops, which must cover the full screen, and the rest, which must lie within the safe area.
TEST(HudLayout, OnAPhoneWithANotchAndAHomeBarEveryElementStaysInTheSafeArea) {
    // 19.5:9 in landscape: the notch on the left, the rounded corners, the home bar below.
    const bs::SafeInsets insets{66, 8, 40, 24};
    auto ctx = Gameplay(1170, 540, insets);
    // The insets are left, top, right and bottom, while the rectangle starts at its lower left
    // corner. So it begins at (66, 24), is 1064 by 508 in size and ends at (1130, 532), which
    // leaves 40 pixels on the right and 8 at the top.
    const bs::Rect safe{{66, 24}, {1170 - 66 - 40, 540 - 8 - 24}};
    auto inside = [&](const bs::Rect& r) {
        // Half a pixel of slack takes up rounding in the layout, so an element lying exactly on
        // the edge passes.
        const float e = 0.5f;
        return r.min.x >= safe.min.x - e && r.min.y >= safe.min.y - e && r.Max().x <= safe.Max().x + e &&
               r.Max().y <= safe.Max().y + e;
    };
    // True as soon as a part of the rectangle overlaps the screen. An element that sticks out
    // halfway is therefore still checked; one wholly outside or without a size is passed over.
    auto onScreen = [&](const bs::Rect& r) {
        return r.Max().x > 0 && r.Max().y > 0 && r.min.x < 1170 && r.min.y < 540 && r.size.x > 0 &&
               r.size.y > 0;
    };
    // Whatever shows lies in the safe area; backdrops and tints reach over it to the edges.
    auto check = [&](const char* state) {
        SCOPED_TRACE(state);
        int checked = 0;
        for (bs::UIRect* r : ctx->FindObjectsOfType<bs::UIRect>()) {
            if (!r->IsActiveAndEnabled()) continue;
            const bs::Rect rect = r->ScreenRect();
            // A backdrop must start at the screen's corner and have the screen's size; the
            // distances of both from the ideal together may come to less than one pixel. It is not
            // counted among the checked elements.
            if (r->ignoreSafeArea) {
                EXPECT_LT(glm::length(rect.min) + glm::length(rect.size - glm::vec2(1170, 540)), 1.0f)
                    << r->object().Name() << " at " << rect.min.x << "," << rect.min.y << " size "
                    << rect.size.x << "x" << rect.size.y;
                continue;
            }
            if (!onScreen(rect)) continue;  // slid away or parked off the screen until needed
            // The floating joystick draws nothing until touched; its corner is the safe area's.
            if (auto* stick = r->object().GetComponent<bs::Joystick>(); stick && !stick->Visible()) {
                // While it is not visible, the joystick's centre rests on the lower left corner of
                // the safe area, so part of its rectangle hangs outside and the ordinary check
                // would fail.
                EXPECT_LT(glm::length(rect.Center() - safe.min), 0.5f);
                continue;
            }
            ++checked;
            EXPECT_TRUE(inside(rect)) << r->object().Name() << " at " << rect.min.x << "," << rect.min.y
                                      << " size " << rect.size.x << "x" << rect.size.y;
        }
        // Several kinds of element are passed over above, so this makes sure that enough were left
        // for the result to mean something.
        EXPECT_GT(checked, 40);
    };
    // The three states are reached one after another in the same scene, and this test closes
    // nothing between them, so the order of the steps matters: the waiting panel is seen here,
    // before OpenBuildPanel hides it.
    check("the host's first look, with the waiting panel");

    OpenBuildPanel(*ctx);
    ctx->FindObjectOfType<ModeManager>()->ShowTopAlert("Build to escape");
    ASSERT_TRUE(Dialog::ShowAlert(*ctx, "Next Disaster", "Tsunami"));
    ctx->RunFor(1.5);
    check("building, with the banner and a dialog");

    ctx->FindObjectOfType<ModeManager>()->ShowMenu();
    ctx->RunFor(0.3);
    check("the menu");
    // The left edge of the HUD follows the notch: the health bar keeps its usual gap from it.
    EXPECT_NEAR(ScreenRectOf(*ctx, "PlayerHUD/HealthBar").min.x - safe.min.x,
                16.0f * bs::Canvas::ScaleFor(safe.size, {1280, 720}, 0.5f), 2.0f);
}

// Takes the main menu through its own panels in each pairing of scale and shape: the menu itself,
// the match panel, then the settings page by page. A new client is made each time, and a picture
// is drawn before each check.
TEST(HudLayout, TheMenuItsMatchPanelAndItsSettingsFitOnWideAndSquarishPhonesAtEveryInterfaceScale) {
    struct Size {
        int w, h;
    };
    // Every control that shows, on the screen and clear of the others.
    auto check = [](bs::Context& ctx, const std::string& state, bs::GameObject* under = nullptr) {
        SCOPED_TRACE(state);
        std::vector<std::pair<std::string, bs::Rect>> seen;
        auto control = [](bs::GameObject& o) {
            return o.GetComponent<bs::Button>() || o.GetComponent<bs::Dropdown>() ||
                   o.GetComponent<bs::InputField>();
        };
        for (bs::UIRect* r : ctx.FindObjectsOfType<bs::UIRect>()) {
            // Looks at what a player can operate: buttons, dropdowns and input fields. Labels and
            // backgrounds are left out, since they lie under or over controls by design and would
            // count as touching.
            if (!r->IsActiveAndEnabled() || !control(r->object())) continue;
            // With a panel given, controls outside it are ignored. The panel lies over the menu,
            // whose own controls may still be active behind it and would be reported as touching.
            if (under && !r->transform().IsChildOf(under->transform())) continue;
            const bs::Rect rect = r->ScreenRect();
            const std::string name = r->object().Parent()->Name() + "/" + r->object().Name();
            EXPECT_GE(rect.min.x, -0.5f) << name;
            EXPECT_GE(rect.min.y, -0.5f) << name;
            EXPECT_LE(rect.Max().x, static_cast<float>(ctx.screen().width) + 0.5f) << name;
            EXPECT_LE(rect.Max().y, static_cast<float>(ctx.screen().height) + 0.5f) << name;
            for (const auto& [other, o] : seen) EXPECT_FALSE(Touch(rect, o)) << name << " and " << other;
            seen.emplace_back(name, rect);
        }
        // Fewer than five controls means the page did not open or the filter matched nothing, and
        // the loop would then have proved little.
        EXPECT_GE(seen.size(), 5u);
    };
    for (const float scale : {0.8f, 1.0f, 1.2f})
        for (const Size s : {Size{1280, 720}, Size{1170, 540}, Size{720, 540}}) {
            const std::string shape = std::to_string(s.w) + "x" + std::to_string(s.h) + " at " +
                                      std::to_string(static_cast<int>(scale * 100)) + "%";
            bs::ClientSetup setup;
            setup.name = "menu";
            setup.assetsDir = BRICKSTORM_ASSETS;
            auto ctx = bs::MakeClient(std::move(setup));
            // The screen size and the interface scale are set between making the client and
            // loading the menu, so the scene is built with them.
            ctx->screen().width = s.w;
            ctx->screen().height = s.h;
            PlayerSettings::Of(*ctx).interfaceScale = static_cast<int>(std::lround(scale * 100));
            ASSERT_TRUE(ctx->LoadSceneNow("MainMenu"));
            ctx->RunFor(0.5);
            // An open dialog brings controls of its own on top of the menu, which would be counted
            // among the menu's; it is closed and given a moment to go.
            Dialog::DestroyOpenedDialogs(*ctx);  // a new player's nickname question
            ctx->RunFor(0.1);
            Drawn(*ctx, "menu-" + shape);
            check(*ctx, "the menu, " + shape);
            auto* menu = ctx->Find("Canvas")->GetComponent<SMainMenu>();
            menu->ShowMatchPanel();
            ctx->RunFor(0.3);
            Drawn(*ctx, "match-" + shape);
            check(*ctx, "the match panel, " + shape, ctx->Find("Canvas/MatchPanel"));
            // The match panel is closed before the settings open, so the pictures of the settings
            // do not have it in them.
            menu->HideMatchPanel();
            ctx->RunFor(0.3);
            SettingsPanel* panel = SettingsPanel::Find(*ctx);
            ASSERT_NE(panel, nullptr);
            panel->Open();
            ctx->RunFor(0.3);
            // Where the rows take more than the screen's height, every page fits.
            if (s.h == 720 && scale <= 1.0f) {
                EXPECT_EQ(panel->Pages(), 1) << shape;
            }
            if (s.w == 1170 && scale >= 1.0f) {  // 19.5:9 is the shortest
                EXPECT_GT(panel->Pages(), 1) << shape;
            }
            // NextPage is called once for each page, the last one included, so the final call has
            // to lead back to the start. With three pages the index goes 0, 1, 2 and then 0, which
            // the check after the loop confirms.
            for (int page = 0; page < panel->Pages(); ++page) {
                Drawn(*ctx, "settings-" + shape + "-" + std::to_string(page + 1));
                check(*ctx, "the settings, " + shape + ", page " + std::to_string(page + 1), &panel->object());
                panel->NextPage();
                ctx->RunFor(0.1);
            }
            EXPECT_EQ(panel->Page(), 0) << "round to the first page again";
        }
}

// Opens the pause menu in the gameplay scene and compares its two panels at each pairing of scale
// and shape.
TEST(HudLayout, ThePauseMenuAndItsPlayerListStandSideBySideOnTheScreenAtEveryInterfaceScale) {
    struct Size {
        int w, h;
    };
    for (const float scale : {0.8f, 1.0f, 1.2f})
        for (const Size s : {Size{1280, 720}, Size{1170, 540}, Size{720, 540}}) {
            const std::string shape = std::to_string(s.w) + "x" + std::to_string(s.h) + " at " +
                                      std::to_string(static_cast<int>(scale * 100)) + "%";
            SCOPED_TRACE(shape);
            auto ctx = Gameplay(s.w, s.h, {}, scale);
            ctx->FindObjectOfType<ModeManager>()->ShowMenu();
            // Gives the menu time to open and lay itself out before it is drawn and measured.
            ctx->RunFor(0.5);
            Drawn(*ctx, "pause-" + shape);
            const bs::Rect players = ScreenRectOf(*ctx, "Canvas/Menu/RoomPanel");
            const bs::Rect menu = ScreenRectOf(*ctx, "Canvas/Menu/Panel");
            for (const bs::Rect& r : {players, menu}) {
                // Half a pixel is allowed on each side, so that rounding in the layout does not
                // count as leaving the screen.
                EXPECT_GE(r.min.x, -0.5f);
                EXPECT_GE(r.min.y, -0.5f);
                EXPECT_LE(r.Max().x, static_cast<float>(s.w) + 0.5f);
                EXPECT_LE(r.Max().y, static_cast<float>(s.h) + 0.5f);
            }
            EXPECT_FALSE(Touch(players, menu));
            // Panels stacked one above the other would also pass the check for touching. This asks
            // for the order as well: the list's right edge must come before the menu's left edge.
            EXPECT_LT(players.Max().x, menu.min.x) << "the player list stands left of the menu";
        }
}
