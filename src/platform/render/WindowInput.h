#pragma once
// Window events into a client's input: the mouse as touch 0, touches as 1,
// 2, ..., keys by their SDL names ("W", "Space", "Escape", "Backspace",
// "Return"), typed text, the window size as the screen size, closing as quit.
// The screen's fullScreen flag switches the window.

#include <cstdint>
#include <map>

struct SDL_Window;

namespace bs {
class Context;
}

namespace bs::render {

struct WindowInput {
    // Takes every pending event of the window.
    void Pump(Context& ctx, SDL_Window* window);

    std::map<int64_t, int> fingers;  // SDL finger id -> touch id
    int nextTouch = 1;
    bool mouseDown = false;
    bool fullScreen = false;
    // The window showed again, or its picture was lost (uncovered, restored): the next frame is
    // drawn even if nothing in it changed.
    bool redraw = true;
};

}  // namespace bs::render
