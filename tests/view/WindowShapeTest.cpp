// A phone turned over and a window resized while playing: the gameplay HUD in a real SDL window
// (SDL's display-less driver) follows within a frame, every control on screen, inside the safe
// area and clear of the others, at 19.5:9 with the notch on either side, 4:3 and 16:9.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ViewFixture.h"
#include "core/ModeManager.h"
#include "platform/engine/Application.h"
#include "platform/ui/UIRect.h"

namespace {

const char* const kControls[] = {
    "PlayerHUD/JumpButton",  "PlayerHUD/FireButton",  "PlayerHUD/HealthBar",   "PlayerHUD/Compass",
    "PlayerHUD/WeaponSlot0", "PlayerHUD/WeaponSlot1", "PlayerHUD/WeaponSlot2", "BuildingHUD/BuildButton",
    "EconomyHUD/Counters",   "Canvas/Stage",          "Canvas/TimeText",       "Canvas/DisasterIcon",
    "Canvas/MenuButton",     "Canvas/InformationPanel"};

// Every control inside the safe area of a w x h screen and clear of the others.
void ExpectLaidOut(bs::Context& ctx, int w, int h, const bs::SafeInsets& in) {
    EXPECT_EQ(ctx.screen().width, w);
    EXPECT_EQ(ctx.screen().height, h);
    const bs::Rect safe{{in.left, in.bottom}, {w - in.left - in.right, h - in.top - in.bottom}};
    std::vector<std::pair<const char*, bs::Rect>> seen;
    for (const char* c : kControls) {
        const bs::Rect r = ctx.Find(c)->GetComponent<bs::UIRect>()->ScreenRect();
        EXPECT_GE(r.min.x, safe.min.x - 0.5f) << c;
        EXPECT_GE(r.min.y, safe.min.y - 0.5f) << c;
        EXPECT_LE(r.Max().x, safe.Max().x + 0.5f) << c;
        EXPECT_LE(r.Max().y, safe.Max().y + 0.5f) << c;
        for (const auto& [other, o] : seen) EXPECT_FALSE(Touch(r, o)) << c << " and " << other;
        seen.emplace_back(c, r);
    }
}

}  // namespace

TEST(WindowShape, TheHudFollowsThePhoneTurningOverAndTheWindowResizingWithinAFrame) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto ctx = OfflineClient(1170, 540);
    bs::SafeInsets insets{66, 8, 40, 24};  // the notch on the left, the home bar below
    bs::Application::Of(*ctx).safeArea = [&insets] { return insets; };
    ctx->screen().safeArea = insets;
    bs::render::RenderOptions options;
    options.window.width = 1170;
    options.window.height = 540;
    ASSERT_NE(bs::render::CreateRenderSystem(*ctx, options), nullptr);
    ASSERT_TRUE(ctx->LoadSceneNow("Gameplay"));
    ctx->RunFor(0.5);
    ctx->FindObjectOfType<ModeManager>()->HideWaitingPanel();
    ctx->RunFor(0.2);
    {
        SCOPED_TRACE("19.5:9, the notch on the left");
        ExpectLaidOut(*ctx, 1170, 540, insets);
    }

    // Events are read at the end of a frame: the frame after it is laid out for them.
    auto afterOneFrame = [&](SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        SDL_PushEvent(&e);
        ctx->Frame(1.0f / 60.0f);
        ctx->Frame(1.0f / 60.0f);
    };
    insets = {40, 8, 66, 24};  // turned over: the notch goes to the right
    SDL_Event turn{};
    turn.type = SDL_DISPLAYEVENT;
    turn.display.event = SDL_DISPLAYEVENT_ORIENTATION;
    turn.display.data1 = SDL_ORIENTATION_LANDSCAPE_FLIPPED;
    afterOneFrame(turn);
    {
        SCOPED_TRACE("19.5:9, turned over: the notch on the right");
        ExpectLaidOut(*ctx, 1170, 540, insets);
    }

    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    insets = {};
    struct Shape {
        const char* name;
        int w, h;
    };
    for (const Shape s : {Shape{"4:3, a window made narrow", 720, 540}, Shape{"16:9, made wide", 1280, 720}}) {
        SCOPED_TRACE(s.name);
        SDL_SetWindowSize(window, s.w, s.h);  // SDL reports the new size as an event
        ctx->Frame(1.0f / 60.0f);
        ctx->Frame(1.0f / 60.0f);
        ExpectLaidOut(*ctx, s.w, s.h, insets);
    }
}
