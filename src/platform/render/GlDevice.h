#pragma once
// A GL context to draw with: a window's (SDL2) or one without any display
// (EGL surfaceless, drawing into framebuffer objects only).

#include <memory>
#include <string>

struct SDL_Window;

namespace bs::render {

class GlDevice {
public:
    virtual ~GlDevice() = default;
    // Makes this context current on the calling thread; false when it is lost.
    virtual bool MakeCurrent() = 0;
    // Shows the window's back buffer (nothing offscreen).
    virtual void Present() {}
    // The window, or nullptr offscreen.
    virtual SDL_Window* Window() const { return nullptr; }
    // Drawable size of the window in pixels (0 offscreen).
    virtual void DrawableSize(int& width, int& height) const {
        width = 0;
        height = 0;
    }
};

// Which OpenGL the context speaks: desktop 3.3 core, or OpenGL ES 3.0 as phones have it.
// The renderer's shaders and calls are the same on both.
enum class GlApi { Desktop, Gles };

struct WindowSettings {
    std::string title = "Brickstorm";
    int width = 1280;
    int height = 720;
    bool vsync = true;
    bool fullScreen = false;
    GlApi api = GlApi::Desktop;
};

// nullptr with error set when no context can be made (no display, no driver).
std::unique_ptr<GlDevice> CreateOffscreenDevice(std::string& error, GlApi api = GlApi::Desktop);
std::unique_ptr<GlDevice> CreateWindowDevice(const WindowSettings& settings, std::string& error);

}  // namespace bs::render
