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
    // Takes the window's pending events, at the start of a frame. A move to the background ends the
    // take there: the frame runs in the background first (the network notes when the app left, the
    // profile is on disk), since a phone may hold the process inside the next read until the
    // player comes back, and that read then brings the return.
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
