// The main menu at rest draws nothing new: on the real scene, connected to the in-process room
// server, in a real SDL window (SDL's display-less driver), a still menu leaves its frames undrawn
// and a tap that opens a panel draws again until the panel has settled.

#include <gtest/gtest.h>

#include <cstdlib>

#include "MenuFixture.h"
#include "platform/render/RenderSystem.h"

namespace {

class StillMenuTest : public MenuTest {
protected:
    int64_t DrawnIn(double seconds) {
        const int64_t before = window->FramesDrawn();
        Run(seconds);
        return window->FramesDrawn() - before;
    }
    bs::render::RenderSystem* window = nullptr;
};

}  // namespace

TEST_F(StillMenuTest, AMenuAtRestDrawsNothingUntilATapChangesIt) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Player& p = Client("Annie");
    p.ctx->screen().width = 960;
    p.ctx->screen().height = 540;
    bs::render::RenderOptions options;
    options.window.width = 960;
    options.window.height = 540;
    window = bs::render::CreateRenderSystem(*p.ctx, options);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(p.ctx->LoadSceneNow("MainMenu"));
    ASSERT_TRUE(RunUntil([&] { return Net(p).InLobby(); }));
    Run(3.0);  // the menu's entrance is over

    EXPECT_EQ(DrawnIn(3.0), 0) << "a menu at rest is not drawn again";
    const int64_t before = window->FramesDrawn();
    Tap(p, "Canvas/GameOptions/PlayButton");
    ASSERT_NE(p.ctx->Find("Canvas/MatchPanel"), nullptr) << "the match panel opened";
    EXPECT_GT(window->FramesDrawn(), before) << "the match panel opening is drawn";
    Run(3.0);
    EXPECT_EQ(DrawnIn(3.0), 0) << "and once it has opened, nothing more";
}
