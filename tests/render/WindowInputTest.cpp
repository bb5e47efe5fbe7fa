#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <utility>

#include "platform/engine/Application.h"
#include "platform/engine/Context.h"
#include "platform/render/RenderSystem.h"

namespace {

// A real SDL window on SDL's display-less video driver, fed synthetic events.
class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        bs::render::RenderOptions options;
        options.window.width = 640;
        options.window.height = 360;
        system = bs::render::CreateRenderSystem(ctx, options);
        ASSERT_NE(system, nullptr);
        ASSERT_TRUE(system->IsWindow());
    }
    void Push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        SDL_PushEvent(&e);
    }
    void MouseButton(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    void Key(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        Push(e);
    }
    // Events are taken at the end of a frame and seen during the next one.
    void Frame() { ctx.Frame(1.0f / 60.0f); }

    bs::Context ctx{bs::ContextOptions{"window", "", 1}};
    bs::render::RenderSystem* system = nullptr;
};

}  // namespace

TEST_F(WindowInputTest, TheMouseIsTheFirstTouchWithTheOriginBottomLeft) {
    EXPECT_EQ(ctx.screen().width, 640);
    MouseButton(SDL_MOUSEBUTTONDOWN, 100, 60);
    Frame();
    ASSERT_EQ(ctx.input().Touches().size(), 1u);
    EXPECT_EQ(ctx.input().Touches()[0].id, 0);
    EXPECT_EQ(ctx.input().Touches()[0].position, glm::vec2(100, 300));
    MouseButton(SDL_MOUSEBUTTONUP, 100, 60);
    Frame();
    EXPECT_EQ(ctx.input().Touches()[0].phase, bs::TouchPhase::Ended);
}

TEST_F(WindowInputTest, KeysTextAndClosingReachTheClient) {
    Key(SDL_KEYDOWN, SDLK_w);
    Key(SDL_KEYDOWN, SDLK_SPACE);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "Bo", sizeof text.text.text);
    Push(text);
    Frame();
    EXPECT_TRUE(ctx.input().GetKey("W"));
    EXPECT_TRUE(ctx.input().GetKey("Space"));
    EXPECT_EQ(ctx.input().TypedText(), "Bo");
    Key(SDL_KEYUP, SDLK_w);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Frame();
    EXPECT_FALSE(ctx.input().GetKey("W"));
    EXPECT_TRUE(ctx.QuitRequested());
}

TEST_F(WindowInputTest, TheSafeAreaIsAskedAgainWhenTheWindowResizesOrThePhoneTurnsOver) {
    // The notch on the left, then on the right once the phone is turned over.
    bs::SafeInsets device{60, 0, 20, 24};
    bs::Application::Of(ctx).safeArea = [&] { return device; };
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    SDL_Event turned{};
    turned.type = SDL_DISPLAYEVENT;
    turned.display.event = SDL_DISPLAYEVENT_ORIENTATION;
    for (const SDL_Event& e : {resized, turned}) {
        std::swap(device.left, device.right);
        Push(e);
        Frame();
        EXPECT_EQ(ctx.screen().safeArea.left, device.left);
        EXPECT_EQ(ctx.screen().safeArea.right, device.right);
        EXPECT_EQ(ctx.screen().safeArea.bottom, 24.0f);
    }
}

TEST_F(WindowInputTest, InTheBackgroundNothingIsDrawnUntilTheAppComesBack) {
    int saved = 0;
    bs::Application::Of(ctx).enteringBackground = [&] { ++saved; };
    auto app = [&](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        Push(e);
        Frame();
    };
    auto drawn = [&](int frames) {
        const int64_t before = system->FramesDrawn();
        for (int i = 0; i < frames; ++i) {
            Frame();
        }
        return system->FramesDrawn() - before;
    };
    app(SDL_APP_WILLENTERBACKGROUND);
    EXPECT_TRUE(bs::Application::Of(ctx).inBackground);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(drawn(5), 0);
    app(SDL_APP_DIDENTERFOREGROUND);
    EXPECT_FALSE(bs::Application::Of(ctx).inBackground);
    EXPECT_GE(drawn(2), 1) << "the first frame back is drawn";
}
