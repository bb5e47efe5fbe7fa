// The match HUD and the room's connection in a real window: SDL's display-less video driver gives
// the game a window, and what a phone's screen and system report arrives as SDL events, read at
// the start of the frame that follows them.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>

#include "RoomFixture.h"
#include "core/GameResources.h"
#include "core/ModeManager.h"
#include "platform/client/ClientSystems.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UIRect.h"

namespace {

constexpr int kW = 960, kH = 540;
constexpr float kDt = 1.0f / 60.0f;

void Push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
}

// A finger on the middle of an element of the interface, as SDL gives it: in parts of the
// window, from the top left.
void Finger(Uint32 type, SDL_FingerID id, bs::Context& ctx, const char* path) {
    const bs::Rect r = ctx.Find(path)->GetComponent<bs::UIRect>()->ScreenRect();
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = r.Center().x / kW;
    e.tfinger.y = (kH - r.Center().y) / kH;
    Push(e);
}

void App(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    Push(e);
}

bool OpenWindow(bs::Context& ctx) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ctx.screen().width = kW;
    ctx.screen().height = kH;
    bs::render::RenderOptions options;
    options.window.width = kW;
    options.window.height = kH;
    return bs::render::CreateRenderSystem(ctx, options) != nullptr;
}

}  // namespace

// A tap on the Menu button opens the pause menu in the frame that reads the finger's lift, and a
// tap that comes and goes between two frames closes it again within the one frame.
TEST(WindowEvents, ATapOnTheHudActsInTheFrameThatReadsIt) {
    bs::ClientSetup setup;
    setup.name = "window";
    setup.assetsDir = BRICKSTORM_ASSETS;
    setup.seed = 7;
    auto ctx = bs::MakeClient(std::move(setup));
    ASSERT_TRUE(OpenWindow(*ctx));
    bs::net::RoomOptions room;
    room.properties.Set(GameResources::Keys::KEY_GAME_MODE, GameResources::Game::Classic);
    bs::net::Network::Of(*ctx)->CreateRoom("offline", room);
    ASSERT_TRUE(ctx->LoadSceneNow("Gameplay"));
    ctx->RunFor(0.5, kDt);
    // Alone in the room this client is the host, whose waiting panel would take the touches.
    ctx->FindObjectOfType<ModeManager>()->HideWaitingPanel();
    ctx->RunFor(0.1, kDt);
    auto menuOpen = [&] { return ctx->Find("Canvas/Menu") != nullptr; };
    ASSERT_FALSE(menuOpen());

    Finger(SDL_FINGERDOWN, 3, *ctx, "Canvas/MenuButton");
    ctx->Frame(kDt);
    EXPECT_FALSE(menuOpen()) << "a button acts when the finger lifts";
    Finger(SDL_FINGERUP, 3, *ctx, "Canvas/MenuButton");
    ctx->Frame(kDt);
    ASSERT_TRUE(menuOpen()) << "the lift read at this frame's start reached the button in this frame";

    Finger(SDL_FINGERDOWN, 4, *ctx, "Canvas/Menu/Panel/ResumeButton");
    Finger(SDL_FINGERUP, 4, *ctx, "Canvas/Menu/Panel/ResumeButton");
    ctx->Frame(kDt);
    EXPECT_FALSE(menuOpen()) << "a quick tap between two frames acts in the next one";
}

// A phone may hold the process inside the window's read while the app is away, so the departure
// and the return come in one read. The frame after the departure runs in the background, so the
// network knows when the app left: back after half a minute, longer than the server waits for a
// silent member, the client gives the stale connection up at once and takes its seat back.
TEST_F(RoomTest, AReturnFromTheBackgroundInTheSameReadStillCountsTheTimeAway) {
    bs::Context& player = Join();
    ASSERT_TRUE(OpenWindow(player));
    bs::net::Network& net = *bs::net::Network::Of(player);
    double now = 1000;
    net.realClock = [&] { return now; };
    Pump(2);

    App(SDL_APP_WILLENTERBACKGROUND);
    App(SDL_APP_DIDENTERBACKGROUND);
    App(SDL_APP_WILLENTERFOREGROUND);
    App(SDL_APP_DIDENTERFOREGROUND);
    Pump(1);
    EXPECT_TRUE(bs::Application::Of(player).inBackground);
    EXPECT_TRUE(net.IsConnected());
    now += 30;  // held inside the next read
    Pump(1);
    EXPECT_FALSE(bs::Application::Of(player).inBackground);
    EXPECT_FALSE(net.IsConnected()) << "the time away reached the connection";
    PumpUntil([&] { return net.IsConnected() && net.InRoom(); });
    EXPECT_EQ(net.RoomName(), "hud") << "back in its room";
}
