#pragma once
// A client drawing offscreen (EGL without a display, Mesa's software
// renderer in CI), with helpers to build a scene and read rendered pixels.

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/engine/Camera.h"
#include "platform/engine/Context.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Texture.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIRect.h"

// A client of the given screen size that draws offscreen, only when asked; nullptr without EGL.
inline bs::render::RenderSystem* DrawOffscreen(bs::Context& ctx, int width, int height) {
    ctx.screen().width = width;
    ctx.screen().height = height;
    ctx.AddSystem<bs::UIEventSystem>(ctx);
    bs::render::RenderOptions options;
    options.mode = bs::render::RenderMode::Offscreen;
    options.drawEveryFrame = false;
    return bs::render::CreateRenderSystem(ctx, options);
}

class RenderTest : public ::testing::Test {
protected:
    static constexpr int kW = 640, kH = 360;
    static constexpr float kDt = 1.0f / 60.0f;
    const glm::vec4 kBackground{0.1f, 0.1f, 0.1f, 1.0f};

    RenderTest() { system = DrawOffscreen(ctx, kW, kH); }
    void SetUp() override {
        ASSERT_NE(system, nullptr) << "offscreen drawing needs EGL (try EGL_PLATFORM=surfaceless)";
    }

    // A camera at (0, 1, -10) looking along +z at a plain background.
    bs::Camera* MakeCamera(int cullingMask = -1, float depth = 0,
                           bs::CameraClear clear = bs::CameraClear::SolidColor) {
        bs::GameObject* o = ctx.CreateObject("Camera");
        o->transform().SetPosition({0, 1, -10});
        auto* cam = o->AddComponent<bs::Camera>();
        cam->cullingMask = cullingMask;
        cam->depth = depth;
        cam->clearFlags = clear;
        cam->backgroundColor = kBackground;
        return cam;
    }
    bs::render::MeshRenderer* MakeMesh(glm::vec3 at, glm::vec4 color,
                                       bs::render::PrimitiveMesh mesh = bs::render::PrimitiveMesh::Box,
                                       int layer = 0) {
        bs::GameObject* o = ctx.CreateObject("Mesh");
        o->transform().SetPosition(at);
        o->SetLayer(layer);
        auto* r = o->AddComponent<bs::render::MeshRenderer>();
        r->mesh = mesh;
        r->color = color;
        return r;
    }
    bs::GameObject* MakeCanvas() {
        bs::GameObject* c = ctx.CreateObject("Canvas");
        c->AddComponent<bs::Canvas>();
        return c;
    }
    // An element anchored at the lower-left corner of its canvas, centred at a point in canvas units.
    bs::GameObject* Element(bs::GameObject* canvas, glm::vec2 center, glm::vec2 size) {
        bs::GameObject* o = ctx.CreateObject("Element", canvas);
        auto* r = o->AddComponent<bs::UIRect>();
        r->anchorMin = r->anchorMax = glm::vec2(0.0f);
        r->anchoredPosition = center;
        r->sizeDelta = size;
        return o;
    }

    bs::Texture Render() {
        bs::Texture image;
        EXPECT_TRUE(bs::render::RenderToImage(ctx, kW, kH, image));
        return image;
    }
    // A screen point (origin bottom-left) of an image whose row 0 is the top.
    static glm::vec4 At(const bs::Texture& image, glm::vec2 p) {
        return image.Pixel(static_cast<int>(p.x), image.height - 1 - static_cast<int>(p.y));
    }
    // How many pixels in a screen rectangle differ clearly from a colour.
    static int CountDiffering(const bs::Texture& image, glm::vec2 lo, glm::vec2 hi, glm::vec4 from) {
        int n = 0;
        for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
            for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x)
                if (glm::length(At(image, {x, y}) - from) > 0.1f) ++n;
        return n;
    }
    static bool Near(glm::vec4 a, glm::vec4 b, float tolerance = 0.04f) {
        return glm::length(a - b) < tolerance;
    }

    bs::Context ctx{bs::ContextOptions{"render-test", BRICKSTORM_TEST_DATA, 1}};
    bs::render::RenderSystem* system = nullptr;
};
