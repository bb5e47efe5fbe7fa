#pragma once
// Drawing of one client: a window (SDL2 + OpenGL 3.3) or offscreen (EGL
// without any display). Headless clients add none and still run every
// interface rule; screenshots and previews then make a context of their own
// or fall back as documented below.
//
//   bs::render::RenderOptions options;                  // a 1280x720 window
//   if (!bs::render::CreateRenderSystem(ctx, options)) { /* no display: run headless */ }

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/engine/System.h"
#include "platform/render/GlDevice.h"
#include "platform/render/RenderStats.h"

namespace bs {
class Context;
struct Texture;
}  // namespace bs

namespace bs::render {

class FrameRenderer;
struct DrawItem;
struct ViewSetup;

enum class RenderMode { Window, Offscreen };

struct RenderOptions {
    RenderMode mode = RenderMode::Window;
    WindowSettings window;
    // Offscreen only: draw at the end of every frame (false: only on request).
    bool drawEveryFrame = true;
    // The context's API, offscreen and in a window alike.
    GlApi api = GlApi::Desktop;
    // Window only: a frame that would look like the one on screen is not drawn again (a menu or a
    // dialog at rest costs no drawing, which is most of a phone's battery on a still screen).
    bool skipUnchangedFrames = true;
};

class RenderSystem : public System {
public:
    RenderSystem(Context& ctx, std::unique_ptr<GlDevice> device, std::unique_ptr<FrameRenderer> renderer,
                 const RenderOptions& options);
    ~RenderSystem() override;

    // A window's events since the last frame, into input, before the frame begins.
    void ReadEvents() override;
    // Draws the frame; a window also shows it.
    void EndFrame() override;
    const RenderStats& Stats() const;
    bool IsWindow() const { return device_->Window() != nullptr; }
    // Blocks until the GPU has finished every drawing asked of it (for measuring).
    void WaitForGpu();
    // Window frames drawn and shown, and those left out because nothing on screen changed.
    int64_t FramesDrawn() const { return framesDrawn_; }
    int64_t FramesSkipped() const { return framesSkipped_; }

    // One frame of the client at the given size, into out (row 0 on top).
    bool RenderImage(int width, int height, Texture& out);
    // Items alone on a background (model previews).
    bool RenderItemsImage(std::vector<DrawItem>& items, const ViewSetup& view, glm::vec4 background, int size,
                          Texture& out);

private:
    void DrawOffscreen(int width, int height);

    Context& ctx_;
    std::unique_ptr<GlDevice> device_;
    std::unique_ptr<FrameRenderer> renderer_;
    RenderOptions options_;
    struct Target;
    std::unique_ptr<Target> target_;
    std::unique_ptr<struct WindowInput> input_;
    int64_t framesDrawn_ = 0, framesSkipped_ = 0;
};

// Adds a render system to the client; nullptr (with a log line) when no GL
// context can be made, e.g. a window without a display.
RenderSystem* CreateRenderSystem(Context& ctx, const RenderOptions& options = {});

// One frame of the client at width x height into memory, without any display:
// through the client's render system, or a context made for this call only.
bool RenderToImage(Context& ctx, int width, int height, Texture& out);

// The same, written to a PNG file. False (with a log line) on failure.
bool SaveScreenshot(Context& ctx, const std::string& path, int width, int height);

}  // namespace bs::render
