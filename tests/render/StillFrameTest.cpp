// A still screen costs no drawing: a window draws a frame only when what it shows changed, and a
// camera drawing into an image (the shop's previews) draws it again only when what it sees changed.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "RenderFixture.h"
#include "platform/ui/RawImage.h"

namespace {

class StillWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        bs::render::RenderOptions options;
        options.window.width = 320;
        options.window.height = 180;
        system = bs::render::CreateRenderSystem(ctx, options);
        ASSERT_NE(system, nullptr);
        ASSERT_TRUE(system->IsWindow());
        bs::GameObject* cam = ctx.CreateObject("Camera");
        cam->transform().SetPosition({0, 1, -10});
        camera = cam->AddComponent<bs::Camera>();
        bs::GameObject* box = ctx.CreateObject("Box");
        mesh = box->AddComponent<bs::render::MeshRenderer>();
        bs::GameObject* canvas = ctx.CreateObject("Canvas");
        canvas->AddComponent<bs::Canvas>();
        bs::GameObject* label = ctx.CreateObject("Label", canvas);
        label->AddComponent<bs::UIRect>()->sizeDelta = {200, 40};
        text = label->AddComponent<bs::Text>();
        text->text = "Play";
    }
    // Frames until the picture settles, then how many more frames were drawn out of n.
    int64_t DrawnOf(int n) {
        const int64_t before = system->FramesDrawn();
        for (int i = 0; i < n; ++i) ctx.Frame(1.0f / 60.0f);
        return system->FramesDrawn() - before;
    }

    bs::Context ctx{bs::ContextOptions{"still", "", 1}};
    bs::render::RenderSystem* system = nullptr;
    bs::Camera* camera = nullptr;
    bs::render::MeshRenderer* mesh = nullptr;
    bs::Text* text = nullptr;
};

}  // namespace

TEST_F(StillWindowTest, AStillScreenIsDrawnOnceAndAgainForEachChange) {
    // The first frame is drawn, and again once the window shows; then nothing while nothing changes.
    EXPECT_GE(DrawnOf(5), 1);
    const int64_t skipped = system->FramesSkipped();
    EXPECT_EQ(DrawnOf(30), 0);
    EXPECT_EQ(system->FramesSkipped() - skipped, 30);

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a new text", [&] { text->text = "Play with bots"; }},
        {"a block moved", [&] { mesh->transform().SetPosition({0.5f, 0, 0}); }},
        {"a block recoloured", [&] { mesh->color = {1, 0, 0, 1}; }},
        {"a block hidden", [&] { mesh->object().SetActive(false); }},
        {"the view turned", [&] { camera->transform().SetEulerAngles({0, 10, 0}); }},
        {"the interface tinted", [&] { text->color = {0, 1, 0, 1}; }},
    };
    for (const Change& c : changes) {
        c.make();
        EXPECT_EQ(DrawnOf(5), 1) << c.what << " is drawn once";
    }

    // Something that moves out of sight changes nothing on screen.
    mesh->object().SetActive(true);
    EXPECT_EQ(DrawnOf(2), 1);
    mesh->transform().SetPosition({0, 0, -50});  // behind the camera
    EXPECT_EQ(DrawnOf(2), 1);
    mesh->transform().SetPosition({0, 0, -60});
    EXPECT_EQ(DrawnOf(5), 0);

    // A window uncovered again shows its picture again.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&e);
    EXPECT_EQ(DrawnOf(1), 1) << "the frame that reads it draws";
    EXPECT_EQ(DrawnOf(3), 0);
}

class StillImageTest : public RenderTest {};

TEST_F(StillImageTest, ACameraImageIsDrawnAgainOnlyWhenWhatItSeesChanged) {
    MakeCamera();  // the screen's own view
    bs::GameObject* canvas = MakeCanvas();
    bs::GameObject* shown = Element(canvas, {160, 180}, {256, 256});
    auto* raw = shown->AddComponent<bs::RawImage>();
    bs::Camera* preview = MakeCamera(1 << 10, 1);
    preview->targetImage = shown;
    preview->targetSize = 64;
    bs::render::MeshRenderer* item = MakeMesh({0, 1, 0}, {1, 0.5f, 0, 1});
    item->object().SetLayer(10);

    Render();
    const std::shared_ptr<const bs::Texture> first = raw->texture;
    ASSERT_NE(first, nullptr);
    Render();
    EXPECT_EQ(raw->texture, first) << "the same picture is kept";

    item->transform().SetPosition({3, 1, 0});
    Render();
    ASSERT_NE(raw->texture, first) << "a moved item makes a new picture";
    EXPECT_NE(raw->texture->pixels, first->pixels);
}
