/*
 * Creates OpenGL or OpenGL ES contexts in two ways: through EGL without a surface for offscreen
 * drawing, or through SDL with a window. Both factories return a device whose context is already
 * current, or nullptr with error set. A device owns its context and destroys it; the window device
 * also owns its window and one use of SDL's video subsystem.
 */
#include "platform/render/GlDevice.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

namespace bs::render {

namespace {

class EglDevice : public GlDevice {
public:
    EglDevice(EGLDisplay display, EGLContext context, EGLenum api)
        : display_(display), context_(context), api_(api) {}
    ~EglDevice() override {
        // Destroying a context that is still current only marks it for deletion, so it is released
        // first.
        if (eglGetCurrentContext() == context_)
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
        // The display stays initialised: other clients of this process may still draw on it.
    }
    bool MakeCurrent() override {
        if (eglGetCurrentContext() == context_) return true;
        // The bound API is per thread, and other clients of this thread may speak the other one.
        eglBindAPI(api_);
        // Without a surface there is no default framebuffer, so drawing has to go into a
        // framebuffer object.
        return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    }

private:
    EGLDisplay display_;
    EGLContext context_;
    EGLenum api_;
};

EGLDisplay SurfacelessDisplay() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // A non-null function pointer does not prove that the platform is supported, so a call that
    // yields no display also falls through to the default one.
    if (getPlatformDisplay) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY) return d;
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

class SdlDevice : public GlDevice {
public:
    SdlDevice(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    // The context goes before the window it was made for. SDL counts uses of a subsystem, so this
    // quit balances the one init in CreateWindowDevice.
    ~SdlDevice() override {
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool MakeCurrent() override { return SDL_GL_MakeCurrent(window_, context_) == 0; }
    void Present() override { SDL_GL_SwapWindow(window_); }
    SDL_Window* Window() const override { return window_; }
    // On a high-DPI screen the size in pixels can exceed the window size; glViewport needs the
    // pixels.
    void DrawableSize(int& width, int& height) const override {
        SDL_GL_GetDrawableSize(window_, &width, &height);
    }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
};

}  // namespace

std::unique_ptr<GlDevice> CreateOffscreenDevice(std::string& error, GlApi api) {
    EGLDisplay display = SurfacelessDisplay();
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        error = "no EGL display for offscreen drawing";
        return nullptr;
    }
    const bool es = api == GlApi::Gles;
    const EGLenum eglApi = es ? EGL_OPENGL_ES_API : EGL_OPENGL_API;
    // The bound API decides which kind of context eglCreateContext makes, so it has to be bound
    // first.
    if (!eglBindAPI(eglApi)) {
        error = es ? "EGL has no OpenGL ES" : "EGL has no desktop OpenGL";
        return nullptr;
    }
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = EGL_NO_CONFIG_KHR;
    EGLint count = 0;
    // Finding no config is not yet a failure: the context is then requested without one, which
    // works where the driver allows contexts without a config.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0)
        config = EGL_NO_CONFIG_KHR;
    const EGLint desktopAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    const EGLint esAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, es ? esAttribs : desktopAttribs);
    if (context == EGL_NO_CONTEXT) {
        error = es ? "cannot create an OpenGL ES 3.0 context without a display"
                   : "cannot create an OpenGL 3.3 core context without a display";
        return nullptr;
    }
    // From here the device owns the context, so the failure return below destroys it too.
    auto device = std::make_unique<EglDevice>(display, context, eglApi);
    if (!device->MakeCurrent()) {
        error = "cannot use a context without a surface";
        return nullptr;
    }
    return device;
}

std::unique_ptr<GlDevice> CreateWindowDevice(const WindowSettings& settings, std::string& error) {
    // Hints are set before the video subsystem starts, which is when SDL chooses its driver. On
    // X11 this one selects EGL instead of GLX.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive as touches, not as a mouse too
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    const bool es = settings.api == GlApi::Gles;
    // Attributes have to be set before the window is created, because SDL picks the window's pixel
    // format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string(es ? "cannot create an OpenGL ES 3.0 context: "
                               : "cannot create an OpenGL 3.3 context: ") +
                SDL_GetError();
        // error already holds its own copy of SDL's message, which the cleanup calls could
        // replace.
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The swap interval applies to the current context, which SDL_GL_CreateContext has just made
    // this one.
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);  // a refusal only costs tearing
    SDL_StartTextInput();
    return std::make_unique<SdlDevice>(window, context);
}

}  // namespace bs::render
