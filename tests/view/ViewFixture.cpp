/*
 * Builds an offline game client and draws the gameplay scene offscreen for view tests, which
 * advance it, take pictures and compare pixels. The constructor creates the client first and then
 * the render system on it, and SetUp loads the scene. Time moves on only through Run, so a test
 * changes something, runs some frames and calls Shot to draw the result. The comparison helpers
 * work on the returned images alone, except that DifferingUnder also asks the live scene where an
 * element lies.
 */
#include "ViewFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <stb_image_write.h>

#include "core/GameResources.h"
#include "core/ModeManager.h"
#include "platform/client/ClientSystems.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/ui/UIRect.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"

std::unique_ptr<bs::Context> OfflineClient(int width, int height) {
    bs::ClientSetup setup;
    setup.name = "view";
    setup.assetsDir = BRICKSTORM_ASSETS;
    setup.seed = 7;
    auto ctx = bs::MakeClient(std::move(setup));
    ctx->screen().width = width;
    ctx->screen().height = height;
    bs::net::RoomOptions room;
    // The mode goes into the room's properties before CreateRoom, so the room starts out with it.
    room.properties.Set(GameResources::Keys::KEY_GAME_MODE, GameResources::Game::Classic);
    bs::net::Network::Of(*ctx)->CreateRoom("offline", room);
    return ctx;
}

bool Touch(const bs::Rect& a, const bs::Rect& b) {
    return a.Touches(b);
}

// Googletest's fatal assertions can't be used in a constructor, so a null render system is kept
// here and caught at the start of SetUp.
GameplayView::GameplayView() : ctx(OfflineClient(kW, kH)) {
    bs::render::RenderOptions options;
    options.mode = bs::render::RenderMode::Offscreen;
    options.drawEveryFrame = false;
    options.api = GetParam();
    system = bs::render::CreateRenderSystem(*ctx, options);
}

void GameplayView::SetUp() {
    ASSERT_NE(system, nullptr) << "offscreen drawing needs EGL (try EGL_PLATFORM=surfaceless)";
    ASSERT_TRUE(ctx->LoadSceneNow("Gameplay"));
    Run(0.5);
    // Alone in the room this client is the host, who sees the waiting panel first.
    if (auto* modes = ctx->FindObjectOfType<ModeManager>()) modes->HideWaitingPanel();
    Run(0.2);
    ASSERT_NE(Body(), nullptr);
    ASSERT_NE(PlayerCamera(), nullptr);
}

void GameplayView::Run(double seconds) {
    ctx->RunFor(seconds, kDt);
}

void GameplayView::LookDown(float degrees) {
    Look().verticalLookCamera = degrees;
    Run(0.5);
}

bs::Texture GameplayView::Shot(const std::string& name) {
    return Shot(name, kW, kH);
}

bs::Texture GameplayView::Shot(const std::string& name, int width, int height) {
    bs::Texture image;
    EXPECT_TRUE(bs::render::RenderToImage(*ctx, width, height, image));
    if (const char* dir = std::getenv("BRICKSTORM_VIEW_SHOTS")) {
        // The parameter is part of the file name because each test runs once per API: "hud" gives
        // hud-gl.png and hud-gles.png, and neither run overwrites the other.
        const std::string api = GetParam() == bs::render::GlApi::Gles ? "gles" : "gl";
        const std::string path = (std::filesystem::path(dir) / (name + "-" + api + ".png")).string();
        stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4);
    }
    return image;
}

bs::GameObject* GameplayView::Body() const {
    PlayerController* c = PlayerController::GetPlayerController(*ctx);
    return c ? c->CharacterObject() : nullptr;
}

bs::Camera* GameplayView::PlayerCamera() const {
    return CameraController::currentCamera(*ctx).Get();
}

PlayerStatus* GameplayView::Status() const {
    return PlayerStatus::currentPlayerStatus(*ctx).Get();
}

// Returns a reference without a null check, so the scene must already be loaded.
CameraController& GameplayView::Look() const {
    return *CameraController::staticReference(*ctx).Get();
}

// The upper corner is exclusive, and an empty or inverted range counts 0. The threshold applies to
// the combined channel difference: 0.05 in each of three channels gives about 0.087 and counts,
// while 0.05 in one alone doesn't.
int GameplayView::Differing(const bs::Texture& a, const bs::Texture& b, glm::ivec2 lo, glm::ivec2 hi) {
    int n = 0;
    for (int y = lo.y; y < hi.y; ++y)
        for (int x = lo.x; x < hi.x; ++x)
            if (glm::length(a.Pixel(x, y) - b.Pixel(x, y)) > 0.08f) ++n;
    return n;
}

int GameplayView::DifferingUnder(const bs::Texture& a, const bs::Texture& b,
                                 const std::string& element) const {
    bs::GameObject* o = ctx->Find(element);
    auto* rect = o ? o->GetComponent<bs::UIRect>() : nullptr;
    EXPECT_NE(rect, nullptr) << element;
    if (!rect) return 0;
    // Screen rectangles start bottom-left, images top-left.
    const bs::Rect r = rect->ScreenRect();
    // Edges round outwards and y is flipped: in a 540-high image, y from 20.5 to 59.2 becomes rows
    // 480 up to 520. Clamping keeps the pixel reads inside image a.
    const glm::ivec2 lo{std::max(0, static_cast<int>(r.min.x)),
                        std::max(0, a.height - static_cast<int>(std::ceil(r.Max().y)))};
    const glm::ivec2 hi{std::min(a.width, static_cast<int>(std::ceil(r.Max().x))),
                        std::min(a.height, a.height - static_cast<int>(r.min.y))};
    return Differing(a, b, lo, hi);
}

float GameplayView::Luminance(glm::vec4 c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// The suffixes keep both runs apart in test names, and googletest requires them to be unique.
INSTANTIATE_TEST_SUITE_P(Contexts, GameplayView,
                         ::testing::Values(bs::render::GlApi::Desktop, bs::render::GlApi::Gles),
                         [](const auto& info) {
                             return info.param == bs::render::GlApi::Gles ? std::string("Gles30")
                                                                          : std::string("Gl33");
                         });
