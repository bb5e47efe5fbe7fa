/*
 * Puts synthetic SDL events into SDL's queue and checks what the client makes of them: touches,
 * keys, typed text, the safe area, quitting and going to the background. A test pushes its events
 * first and then runs a frame, which reads the queue before the components run. FrameWatch copies
 * the touches and the text during that frame, and the tests look at the copies afterwards. Drawing
 * is judged by the render system's counter of drawn frames.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/render/RenderSystem.h"

namespace {

// What the game's components see of the touches and the typed text during a frame.
class FrameWatch : public bs::Component {
public:
    std::vector<bs::Touch> seen;
    std::string typed;
    void OnFrame() override {
        // Each frame replaces the copy, so a frame without touches leaves it empty.
        seen = Ctx().input().Touches();
        typed = Ctx().input().TypedText();
    }
};

// A real SDL window on SDL's display-less video driver, fed synthetic events.
class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when its video part starts, so it must be set before the render
        // system is created. The 1 overwrites a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        bs::render::RenderOptions options;
        options.window.width = 640;
        options.window.height = 360;
        system = bs::render::CreateRenderSystem(ctx, options);
        ASSERT_NE(system, nullptr);
        ASSERT_TRUE(system->IsWindow());
        watch = ctx.CreateObject("watch")->AddComponent<FrameWatch>();
    }
    // Taking the event by value lets the time stamp be written even when the caller's event is
    // const. SDL copies it into its queue, so it need not outlive the call.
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
        // Only the key symbol is filled in and the scancode stays 0, so a client that went by
        // scancodes would not see these keys.
        e.key.keysym.sym = key;
        Push(e);
    }
    // Events are taken at the start of a frame and seen during it.
    void Frame() { ctx.Frame(1.0f / 60.0f); }

    bs::Context ctx{bs::ContextOptions{"window", "", 1}};
    bs::render::RenderSystem* system = nullptr;
    FrameWatch* watch = nullptr;
};

}  // namespace

TEST_F(WindowInputTest, TheMouseIsTheFirstTouchWithTheOriginBottomLeftSeenInTheFrameItArrives) {
    EXPECT_EQ(ctx.screen().width, 640);
    MouseButton(SDL_MOUSEBUTTONDOWN, 100, 60);
    Frame();
    ASSERT_EQ(watch->seen.size(), 1u);
    EXPECT_EQ(watch->seen[0].id, 0);
    // SDL counts y from the top: 60 in a window 360 high becomes 360 - 60 = 300.
    EXPECT_EQ(watch->seen[0].position, glm::vec2(100, 300));
    EXPECT_EQ(watch->seen[0].phase, bs::TouchPhase::Began);
    MouseButton(SDL_MOUSEBUTTONUP, 100, 60);
    Frame();
    ASSERT_EQ(watch->seen.size(), 1u);
    // The release is still reported as a touch for one frame, and only the frame after it has
    // none.
    EXPECT_EQ(watch->seen[0].phase, bs::TouchPhase::Ended);
    Frame();
    EXPECT_TRUE(watch->seen.empty());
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
    EXPECT_EQ(watch->typed, "Bo");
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
    // The lambda captures device by reference, so each swap below changes what the client gets
    // when it next asks.
    bs::Application::Of(ctx).safeArea = [&] { return device; };
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    SDL_Event turned{};
    turned.type = SDL_DISPLAYEVENT;
    turned.display.event = SDL_DISPLAYEVENT_ORIENTATION;
    for (const SDL_Event& e : {resized, turned}) {
        // Swapping before each event makes the insets read last out of date. The second pass
        // returns to the first arrangement, so it passes only if the display event also makes the
        // client ask again.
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
    };
    auto drawn = [&](int frames) {
        // Only the difference counts, so frames drawn earlier in the test don't matter.
        const int64_t before = system->FramesDrawn();
        for (int i = 0; i < frames; ++i) {
            Frame();
        }
        return system->FramesDrawn() - before;
    };
    app(SDL_APP_WILLENTERBACKGROUND);
    EXPECT_EQ(drawn(1), 0) << "the frame that reads it draws nothing already";
    EXPECT_TRUE(bs::Application::Of(ctx).inBackground);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(drawn(5), 0);
    app(SDL_APP_DIDENTERFOREGROUND);
    EXPECT_EQ(drawn(1), 1) << "the frame that reads the return is drawn";
    EXPECT_FALSE(bs::Application::Of(ctx).inBackground);

    // Away and back in one read, as a phone that holds the process inside it delivers them: the
    // frame after the departure still runs in the background, the next one is back.
    app(SDL_APP_WILLENTERBACKGROUND);
    app(SDL_APP_DIDENTERBACKGROUND);
    app(SDL_APP_WILLENTERFOREGROUND);
    app(SDL_APP_DIDENTERFOREGROUND);
    // All four events were queued before this frame. The next frame gets no new event, so the
    // return has to be remembered from this one.
    EXPECT_EQ(drawn(1), 0);
    EXPECT_TRUE(bs::Application::Of(ctx).inBackground);
    // One more than before: the five background frames did not call the hook again, and the two
    // departure events together called it once.
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(drawn(1), 1);
    EXPECT_FALSE(bs::Application::Of(ctx).inBackground);
}
