/*
 * Builds small 3D scenes, draws each into an image and judges it by a few sampled pixels or by
 * counting pixels that differ from the background. World points are projected through the camera
 * that drew them, so most checks name a place in the scene rather than a fixed pixel. The
 * fixture's ctx holds the objects and Render() draws what it holds at that moment, so an image
 * taken earlier does not follow later changes. Destroyed objects and particles need a ctx.Frame or
 * ctx.RunFor before the next picture shows the difference. Tests that need a second or an empty
 * client build their own Context and draw it with RenderToImage.
 */
#include "RenderFixture.h"

#include <cstdio>
#include <string>
#include <vector>

#include <stb_image.h>

#include "platform/render/ParticleEmitter.h"

using bs::render::PrimitiveMesh;

namespace {
const glm::vec4 kRed{0.9f, 0.1f, 0.1f, 1.0f};
const glm::vec4 kBlue{0.1f, 0.2f, 0.9f, 1.0f};

// Compares channels by ratio because lighting changes brightness but roughly keeps the hue. kRed
// at half light is (0.45, 0.05, 0.05) and still passes, since 0.45 is above 0.3 and above twice
// 0.05. The floor of 0.3 keeps nearly black pixels out.
bool Reddish(glm::vec4 c) {
    return c.r > 0.3f && c.r > 2 * c.g && c.r > 2 * c.b;
}
}  // namespace

TEST_F(RenderTest, AColouredBlockAppearsWhereItStands) {
    bs::Camera* cam = MakeCamera();
    MakeMesh({3, 1, 0}, kRed);
    bs::Texture image = Render();
    glm::vec3 p = cam->WorldToScreenPoint({3, 1, 0});
    EXPECT_TRUE(Reddish(At(image, {p.x, p.y}))) << "the block, right of centre";
    // The mirrored point catches a picture flipped left to right, which the first check alone
    // would report merely as a missing block.
    glm::vec3 mirror = cam->WorldToScreenPoint({-3, 1, 0});
    EXPECT_TRUE(Near(At(image, {mirror.x, mirror.y}), kBackground)) << "nothing on the left";
    // A camera turned around sees nothing of it.
    cam->transform().SetEulerAngles({0, 180, 0});
    image = Render();
    EXPECT_EQ(CountDiffering(image, {0, 0}, {kW, kH}, kBackground), 0);
}

TEST_F(RenderTest, TheCullingMaskHidesLayerEightAndADepthOnlyCameraDrawsItOnTop) {
    // ~(1 << 8) sets the bit of every layer but 8, and 1 << 8 further down sets that bit alone, so
    // the two cameras share no layer.
    bs::Camera* player = MakeCamera(~(1 << 8));
    MakeMesh({0, 1, 0}, kRed, PrimitiveMesh::Box, 8);  // the player's own body
    bs::Texture image = Render();
    // This pixel is used again for the second picture, so the test counts on both cameras
    // projecting the block to the same place.
    glm::vec3 p = player->WorldToScreenPoint({0, 1, 0});
    EXPECT_TRUE(Near(At(image, {p.x, p.y}), kBackground));

    // Like the hand camera: drawn later (higher depth), keeping the picture, only layer 8.
    MakeCamera(1 << 8, 1, bs::CameraClear::DepthOnly);
    image = Render();
    EXPECT_TRUE(Reddish(At(image, {p.x, p.y})));
}

TEST_F(RenderTest, CamerasDrawInDepthOrderSoTheLastClearWins) {
    // The camera with the higher depth is created first, so drawing in order of creation would
    // leave the green clear on top and fail the corner check.
    MakeCamera(-1, 5);
    MakeMesh({0, 1, 0}, kRed);
    bs::Camera* early = MakeCamera(-1, 1);
    early->backgroundColor = {0, 1, 0, 1};  // cleared over by the later camera
    bs::Texture image = Render();
    // The corner shows the clear colour alone, while the centre shows that the block was drawn
    // after the last clear.
    EXPECT_TRUE(Near(At(image, {5, 5}), kBackground));
    EXPECT_TRUE(Reddish(At(image, {kW / 2.0f, kH / 2.0f})));
}

TEST_F(RenderTest, WaterInFrontOfABlockShowsBoth) {
    bs::Camera* cam = MakeCamera();
    MakeMesh({0, 1, 2}, kRed);
    auto* water = MakeMesh({0, 1, -2}, {0.1f, 0.3f, 0.9f, 0.5f});
    // Unlit water keeps the colour given here, so the blend below does not depend on the light.
    water->lit = false;
    bs::Texture image = Render();
    glm::vec3 p = cam->WorldToScreenPoint({0, 1, 0});
    glm::vec4 c = At(image, {p.x, p.y});
    // Neither surface could pass both checks alone: the water's own red is 0.1, below 0.2, and the
    // block's own blue is 0.1, below 0.3.
    EXPECT_GT(c.r, 0.2f);
    EXPECT_GT(c.b, 0.3f);
}

TEST_F(RenderTest, ThreeHundredEqualBlocksTakeAFewDrawCalls) {
    MakeCamera()->transform().SetPosition({0, 8, -30});
    // Column i % 20 gives x from -10 to 9 and the integer division i / 20 gives rows 0 to 14. Red
    // rises by 0.001 per block, so 300 different colours must still share draw calls.
    for (int i = 0; i < 300; ++i)
        MakeMesh({(i % 20) - 10.0f, (i / 20) * 1.0f, 5.0f}, glm::vec4(0.5f + 0.001f * i, 0.4f, 0.3f, 1));
    for (int i = 0; i < 4; ++i) MakeMesh({-6.0f + 4 * i, 0, -5}, kBlue, PrimitiveMesh::Capsule);
    Render();
    EXPECT_EQ(system->Stats().meshInstances, 304);
    // The limit is far below the 304 instances, so drawing each mesh with a call of its own fails
    // at once. A new pass over the meshes adds to this count.
    EXPECT_LE(system->Stats().drawCalls, 4);  // blocks, characters, nothing of the interface
}

TEST_F(RenderTest, TheSkyIsBlueAboveTheHorizon) {
    MakeCamera(-1, 0, bs::CameraClear::Sky);
    bs::Texture image = Render();
    // Image y grows upwards, so kH - 2 is a row just under the top edge.
    glm::vec4 top = At(image, {kW / 2.0f, kH - 2.0f});
    EXPECT_GT(top.b, top.r + 0.2f);
}

TEST_F(RenderTest, ParticlesShowWhileTheyLive) {
    bs::Camera* cam = MakeCamera();
    bs::GameObject* o = ctx.CreateObject("Splash");
    o->transform().SetPosition({0, 1, 0});
    auto* e = o->AddComponent<bs::render::ParticleEmitter>();
    // With no steady rate the burst is the sole source of particles, so none can replace those
    // that die and the last picture can be expected empty.
    e->rate = 0;
    e->burst = 60;
    e->speed = 0.5f;
    e->startSize = 1.0f;
    e->lifetime = 0.5f;
    e->startColor = {1, 1, 1, 1};
    ctx.Frame(kDt);  // the burst leaves with the first frame
    glm::vec3 p = cam->WorldToScreenPoint({0, 1, 0});
    // The window is 80 by 80 pixels around the emitter. At speed 0.5 and a life of 0.5 a
    // particle's own speed carries it about a quarter of a unit, so the splash stays near the
    // centre.
    EXPECT_GT(CountDiffering(Render(), {p.x - 40, p.y - 40}, {p.x + 40, p.y + 40}, kBackground), 100);
    // Twice the lifetime, so the particles' end does not hang on the rounding of a frame.
    ctx.RunFor(1.0);
    EXPECT_FALSE(e->IsAlive());
    EXPECT_EQ(CountDiffering(Render(), {0, 0}, {kW, kH}, kBackground), 0);
}

TEST_F(RenderTest, ScreenshotsAreWrittenAsPngOfTheAskedSizeWithoutAnyDisplay) {
    MakeMesh({0, 1, 0}, kRed);
    MakeCamera();
    std::string path = ::testing::TempDir() + "shot.png";
    ASSERT_TRUE(bs::render::SaveScreenshot(ctx, path, 320, 200));
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb_image return four bytes per pixel whatever the file holds,
    // which the index below relies on.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    // Row 100, column 160 starts at byte (100 * 320 + 160) * 4 = 128640, the red one. The middle
    // row is chosen so that the order of rows in the file does not matter.
    EXPECT_GT(data[(100 * 320 + 160) * 4], 150);  // the red block in the middle
    stbi_image_free(data);
    std::remove(path.c_str());
    EXPECT_EQ(ctx.screen().width, kW) << "the screen size is given back";

    // An empty size and a folder that does not exist must both come back as false, not as a crash.
    EXPECT_FALSE(bs::render::SaveScreenshot(ctx, path, 0, 200));
    EXPECT_FALSE(bs::render::SaveScreenshot(ctx, "/nonexistent-dir/shot.png", 32, 32));
}

TEST(RenderToImage, AClientWithoutARenderSystemGetsAContextForTheImage) {
    // No fixture here: nothing has set up drawing for this context, so RenderToImage has to do it
    // on its first call.
    bs::Context headless{bs::ContextOptions{"headless", "", 1}};
    bs::GameObject* o = headless.CreateObject("Block");
    o->AddComponent<bs::render::MeshRenderer>()->color = kRed;
    bs::GameObject* cam = headless.CreateObject("Camera");
    // An unrotated camera looks along +z, so from z = -5 it has the block at the origin in the
    // middle of the image, pixel (32, 32) of 64 by 64.
    cam->transform().SetPosition({0, 0, -5});
    cam->AddComponent<bs::Camera>();
    bs::Texture image;
    ASSERT_TRUE(bs::render::RenderToImage(headless, 64, 64, image));
    EXPECT_TRUE(Reddish(image.Pixel(32, 32)));
}

namespace {

// Blocks on a lit ground under the sun, seen from above by a world camera: the scene of the shadow tests.
struct SunScene {
    // Both members point at objects held by the context, so the scene may go while its objects
    // live on. blocks keeps the three first blocks in order of creation. Change uses entries 0 and
    // 1 and does not add its new block, so it is meant to run once per scene.
    bs::Camera* camera = nullptr;
    std::vector<bs::GameObject*> blocks;

    explicit SunScene(bs::Context& ctx) {
        bs::GameObject* sun = ctx.CreateObject("Sun");
        sun->transform().SetEulerAngles({50, -30, 0});
        sun->AddComponent<bs::render::DirectionalLight>();
        bs::GameObject* ground = ctx.CreateObject("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->transform().SetLocalScale({60, 1, 60});
        auto* g = ground->AddComponent<bs::render::MeshRenderer>();
        g->color = {0.4f, 0.6f, 0.3f, 1};
        // The ground receives shadows without casting any, which leaves the blocks as the casters
        // that change.
        g->castShadows = false;
        for (glm::vec3 at : {glm::vec3(-3, 0.5f, 2), glm::vec3(0, 0.5f, 4), glm::vec3(3, 1.5f, 3)}) {
            bs::GameObject* b = ctx.CreateObject("Block");
            b->transform().SetPosition(at);
            b->AddComponent<bs::render::MeshRenderer>()->color = {0.7f, 0.5f, 0.3f, 1};
            blocks.push_back(b);
        }
        bs::GameObject* cam = ctx.CreateObject("Camera");
        cam->transform().SetPosition({0, 7, -8});
        cam->transform().SetEulerAngles({35, 0, 0});
        camera = cam->AddComponent<bs::Camera>();
    }
    // Moves one block, takes one away and puts a new one down.
    void Change(bs::Context& ctx) {
        // The three kinds of change come together: a caster that moves, one that goes and one that
        // arrives. The destroyed block stays until the frame ends, so the caller runs a frame
        // before drawing.
        blocks[0]->transform().SetPosition({-1, 0.5f, 1});
        ctx.Destroy(blocks[1]);
        bs::GameObject* b = ctx.CreateObject("Block");
        b->transform().SetPosition({1, 0.5f, -1});
        b->AddComponent<bs::render::MeshRenderer>()->color = {0.3f, 0.5f, 0.7f, 1};
    }
};

// Counts pixels whose colours lie more than 0.02 apart over all four channels together. That
// forgives about five steps of 255 in one channel, or one step in each. The loops follow the size
// of a, so b must be at least as large.
int PixelsApart(const bs::Texture& a, const bs::Texture& b) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (glm::length(a.Pixel(x, y) - b.Pixel(x, y)) > 0.02f) ++n;
    return n;
}

}  // namespace

// The renderer keeps its shadow map from frame to frame and draws again only where casters changed:
// what it shows must be what a renderer drawing everything afresh shows.
TEST_F(RenderTest, ShadowsFollowBlocksThatMoveComeAndGoAsAFreshRendererDrawsThem) {
    SunScene kept(ctx);
    // Drawing before the change is what gives the renderer a shadow map to keep. Without this
    // picture the map would first be drawn after the change and the comparison would prove
    // nothing.
    const bs::Texture before = Render();
    kept.Change(ctx);
    ctx.Frame(kDt);  // the taken block goes at the end of the frame
    const bs::Texture after = Render();
    // Guards the equality below: if the change were invisible, a stale shadow map would pass it
    // too.
    EXPECT_GT(PixelsApart(before, after), 500) << "the blocks and their shadows changed";

    bs::Context fresh{bs::ContextOptions{"fresh", "", 1}};
    fresh.screen().width = kW;
    fresh.screen().height = kH;
    // The temporary scene is gone after this line, but its objects stay in the context. No picture
    // is taken between building and changing, so this renderer has no older map to reuse.
    SunScene(fresh).Change(fresh);
    fresh.Frame(kDt);
    bs::Texture expected;
    ASSERT_TRUE(bs::render::RenderToImage(fresh, kW, kH, expected));
    EXPECT_EQ(PixelsApart(after, expected), 0);

    // Far from where the map was drawn, it is drawn anew around the view.
    for (bs::Context* c : {&ctx, &fresh})
        c->FindObjectOfType<bs::Camera>()->transform().SetPosition({20, 7, 12});
    ASSERT_TRUE(bs::render::RenderToImage(fresh, kW, kH, expected));
    // The fixture's renderer must now match the other one from a view well away from the spot
    // where its map was drawn.
    EXPECT_EQ(PixelsApart(Render(), expected), 0);
}
