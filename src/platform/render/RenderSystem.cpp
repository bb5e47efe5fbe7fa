/*
 * Drives the drawing of one client. CreateRenderSystem makes a GL device, then a FrameRenderer on
 * it, and hands both to a RenderSystem, which draws at the end of a frame to the window or to a
 * framebuffer of its own. Images on request go through the same renderer into framebuffers and are
 * read back into memory; without a render system, RenderToImage builds a device and a renderer for
 * that one call. GL calls need the context current, so the system's drawing entry points call
 * MakeCurrent first and give up when it fails.
 */
#include "platform/render/RenderSystem.h"

#include <stb_image_write.h>

#include "platform/engine/Application.h"
#include "platform/engine/Context.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/GlUtil.h"
#include "platform/render/WindowInput.h"
#include "platform/ui/Texture.h"

namespace bs::render {

namespace {

// ValidSize's error text spells this number out, so the two change together. At four bytes a pixel
// the largest image takes 256 MiB.
constexpr int kMaxImageSide = 8192;

// Draws one frame of ctx at width x height into fb and reads it back. The
// screen takes the image's size meanwhile, so canvases and cameras fit it.
void DrawToImage(Context& ctx, FrameRenderer& renderer, Framebuffer& fb, int width, int height,
                 Texture& out) {
    // The whole Screen is copied and put back at the end; leaving in between would keep the client
    // laid out at the image's size.
    const Screen saved = ctx.screen();
    ctx.screen().width = width;
    ctx.screen().height = height;
    fb.Resize(width, height);
    renderer.Render(ctx, fb.fbo, width, height);
    // ReadPixels is given no framebuffer, so it has to run before the unbinding below.
    ReadPixels(width, height, out);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ctx.screen() = saved;
}

// Runs ahead of any GL work: 8192 passes, 0 or 8193 is logged and refused.
bool ValidSize(Context& ctx, int width, int height) {
    if (width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide) return true;
    ctx.log().Error("an image of " + std::to_string(width) + "x" + std::to_string(height) +
                    " pixels cannot be drawn (1 to 8192 per side)");
    return false;
}

}  // namespace

// Two framebuffers, so that a small preview between two frames does not resize the one the frames
// use.
struct RenderSystem::Target {
    Framebuffer frame;
    Framebuffer preview;
};

RenderSystem::RenderSystem(Context& ctx, std::unique_ptr<GlDevice> device,
                           std::unique_ptr<FrameRenderer> renderer, const RenderOptions& options)
    : ctx_(ctx),
      device_(std::move(device)),
      renderer_(std::move(renderer)),
      options_(options),
      target_(std::make_unique<Target>()),
      input_(std::make_unique<WindowInput>()) {
    // The screen takes the window's real size here, before a first frame is laid out.
    if (IsWindow()) {
        device_->DrawableSize(ctx_.screen().width, ctx_.screen().height);
        ctx_.screen().fullScreen = input_->fullScreen = options.window.fullScreen;
    }
}

RenderSystem::~RenderSystem() {
    // GL objects go while their context is current, before the context itself.
    device_->MakeCurrent();
    // target_ itself lives on until after this body, when device_ is gone, so its framebuffers are
    // released by hand here.
    target_->frame.Release();
    target_->preview.Release();
    renderer_.reset();
    device_.reset();
}

const RenderStats& RenderSystem::Stats() const {
    return renderer_->Stats();
}

void RenderSystem::ReadEvents() {
    if (IsWindow()) input_->Pump(ctx_, device_->Window());
}

void RenderSystem::EndFrame() {
    // A frame lost here counts neither as drawn nor as skipped.
    if (!device_->MakeCurrent()) return;
    if (IsWindow()) {
        int w = 0, h = 0;
        device_->DrawableSize(w, h);
        // What this frame's events asked for (a window uncovered, resized, back from the
        // background) is drawn even if the picture did not change.
        const bool skip = options_.skipUnchangedFrames && !input_->redraw;
        // In the background nothing is drawn (a phone takes the surface away); the window's
        // events still come at each frame's start, the one that brings the app back among them.
        if (Application::Of(ctx_).inBackground) {
            ++framesSkipped_;
        } else if (renderer_->Render(ctx_, 0, w, h, skip)) {
            // Presented only after a drawn frame: swapping without drawing could bring an older
            // back buffer to the screen.
            device_->Present();
            ++framesDrawn_;
            // Not cleared in the background branch, so a redraw asked for meanwhile is not dropped
            // there.
            input_->redraw = false;
        } else {
            ++framesSkipped_;  // the last picture stays on screen
        }
    } else if (options_.drawEveryFrame) {
        DrawOffscreen(ctx_.screen().width, ctx_.screen().height);
    }
}

void RenderSystem::WaitForGpu() {
    if (device_->MakeCurrent()) glFinish();
}

// The caller makes the context current. The picture stays in the framebuffer and is not read back;
// a screen without area is left undrawn.
void RenderSystem::DrawOffscreen(int width, int height) {
    if (width <= 0 || height <= 0) return;
    target_->frame.Resize(width, height);
    renderer_->Render(ctx_, target_->frame.fbo, width, height);
}

bool RenderSystem::RenderImage(int width, int height, Texture& out) {
    if (!ValidSize(ctx_, width, height) || !device_->MakeCurrent()) return false;
    // Shares its framebuffer with DrawOffscreen, which resizes it again for its next frame.
    DrawToImage(ctx_, *renderer_, target_->frame, width, height, out);
    return true;
}

// Unlike RenderImage it leaves the client's screen alone, as the caller supplies the view.
bool RenderSystem::RenderItemsImage(std::vector<DrawItem>& items, const ViewSetup& view, glm::vec4 background,
                                    int size, Texture& out) {
    if (!ValidSize(ctx_, size, size) || !device_->MakeCurrent()) return false;
    target_->preview.Resize(size, size);
    renderer_->RenderItems(items, view, background, target_->preview.fbo, size, size);
    ReadPixels(size, size, out);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

RenderSystem* CreateRenderSystem(Context& ctx, const RenderOptions& options) {
    std::string error;
    WindowSettings window = options.window;
    // The options' own api overrides the one in the window settings, so both modes follow the same
    // choice.
    window.api = options.api;
    auto device = options.mode == RenderMode::Window ? CreateWindowDevice(window, error)
                                                     : CreateOffscreenDevice(error, options.api);
    if (!device) {
        ctx.log().Error("rendering is off: " + error);
        return nullptr;
    }
    auto renderer = std::make_unique<FrameRenderer>();
    if (!renderer->Init(ctx, error)) {
        ctx.log().Error("rendering is off: " + error);
        // On this return the renderer is destroyed before the device, the reverse of their
        // declaration, while its context still exists.
        return nullptr;
    }
    return ctx.AddSystem<RenderSystem>(ctx, std::move(device), std::move(renderer), options);
}

bool RenderToImage(Context& ctx, int width, int height, Texture& out) {
    if (auto* system = ctx.GetSystem<RenderSystem>()) return system->RenderImage(width, height, out);
    // RenderImage makes this check itself, so only the path without a system needs it here.
    if (!ValidSize(ctx, width, height)) return false;
    std::string error;
    auto device = CreateOffscreenDevice(error);
    if (!device) {
        ctx.log().Error("cannot draw an image: " + error);
        return false;
    }
    // The block ends the renderer's life while the device is still there; fb is released whether
    // or not Init succeeded.
    bool ok = false;
    {
        FrameRenderer renderer;
        Framebuffer fb;
        ok = renderer.Init(ctx, error);
        if (ok) DrawToImage(ctx, renderer, fb, width, height, out);
        fb.Release();
    }
    if (!ok) ctx.log().Error("cannot draw an image: " + error);
    return ok;
}

bool SaveScreenshot(Context& ctx, const std::string& path, int width, int height) {
    Texture image;
    if (!RenderToImage(ctx, width, height, image)) return false;
    // The last argument is the bytes from one row to the next, tightly packed RGBA: 5120 for a
    // width of 1280.
    if (!stbi_write_png(path.c_str(), width, height, 4, image.pixels.data(), width * 4)) {
        ctx.log().Error("cannot write the screenshot " + path);
        return false;
    }
    ctx.log().Info("screenshot written: " + path);
    return true;
}

}  // namespace bs::render
