/*
 * Drains SDL's event queue once per frame and turns it into calls on the context's input, screen
 * and application state. Positions go through one conversion to bottom-left screen pixels, whether
 * SDL gives them as window points or as fractions of the window. The finger map and the mouse flag
 * live on between calls, so a move or lift is passed on only for a touch that began here. A move
 * to the background ends the drain early and leaves the rest of the queue for the next call.
 */
#include "platform/render/WindowInput.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/engine/Application.h"
#include "platform/engine/Context.h"

namespace bs::render {

namespace {

// Window points (origin top-left) to screen pixels (origin bottom-left).
glm::vec2 ToScreen(Context& ctx, SDL_Window* window, float x, float y, bool normalised) {
    // Window points and drawable pixels differ on high-density displays, hence the scaling. With
    // an 800x600 window and a 1600x1200 screen, a click at (100, 50) becomes (200, 1100).
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    const Screen& s = ctx.screen();
    // Finger positions are already fractions, so the window size plays no part: (0.25, 0.25) on a
    // 1000x800 screen gives (250, 600).
    if (normalised) return glm::vec2(x * s.width, (1.0f - y) * s.height);
    float kx = static_cast<float>(s.width) / std::max(1, ww),
          ky = static_cast<float>(s.height) / std::max(1, wh);
    return glm::vec2(x * kx, (static_cast<float>(wh) - y) * ky);
}

// The device may move its notch (the phone turned over): the insets are asked again.
void AskSafeArea(Context& ctx) {
    // With no callback set, the screen keeps the insets it has.
    if (const auto& ask = Application::Of(ctx).safeArea) ctx.screen().safeArea = ask();
}

}  // namespace

void WindowInput::Pump(Context& ctx, SDL_Window* window) {
    Input& in = ctx.input();
    // The last applied state is kept here, so SDL is asked to switch only when the flag changes.
    if (ctx.screen().fullScreen != fullScreen) {
        fullScreen = ctx.screen().fullScreen;
        SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    SDL_Event e;
    bool leaving = false;
    // The flag is tested before polling, so no event is taken out of the queue and then dropped.
    while (!leaving && SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                ctx.Quit();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                Application::EnterBackground(ctx);
                leaving = true;
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                Application::EnterForeground(ctx);
                redraw = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // This is the size in pixels, not in window points; ToScreen divides one by
                    // the other, so it must be current before later mouse events are converted.
                    SDL_GL_GetDrawableSize(window, &ctx.screen().width, &ctx.screen().height);
                    AskSafeArea(ctx);
                }
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    redraw = true;
                break;
            case SDL_DISPLAYEVENT:
                if (e.display.event == SDL_DISPLAYEVENT_ORIENTATION) AskSafeArea(ctx);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (!e.key.repeat) {
                    in.SetKey(SDL_GetKeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                } else if (e.key.keysym.sym == SDLK_BACKSPACE) {
                    // Holding it down keeps erasing, as in any text field.
                    in.SetKey("Backspace", false);
                    // The release goes in first, so each repeat reaches the input as a new press
                    // rather than a second press of a held key.
                    in.SetKey("Backspace", true);
                }
                break;
            case SDL_TEXTINPUT:
                in.AddTypedText(e.text.text);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // SDL also makes mouse events out of touches. Letting them through would report
                // one finger twice, as touch 0 and under its own id.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                mouseDown = e.type == SDL_MOUSEBUTTONDOWN;
                if (mouseDown)
                    in.TouchDown(0, ToScreen(ctx, window, static_cast<float>(e.button.x),
                                             static_cast<float>(e.button.y), false));
                else
                    in.TouchUp(0, ToScreen(ctx, window, static_cast<float>(e.button.x),
                                           static_cast<float>(e.button.y), false));
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown && e.motion.which != SDL_TOUCH_MOUSEID)
                    in.TouchMove(0, ToScreen(ctx, window, static_cast<float>(e.motion.x),
                                             static_cast<float>(e.motion.y), false));
                break;
            case SDL_FINGERDOWN: {
                // A new number is taken for each contact, so a finger id that SDL uses again still
                // starts a separate touch.
                int id = nextTouch++;
                fingers[e.tfinger.fingerId] = id;
                in.TouchDown(id, ToScreen(ctx, window, e.tfinger.x, e.tfinger.y, true));
                break;
            }
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                auto it = fingers.find(e.tfinger.fingerId);
                // A finger already ended at the edge has no entry any more, so its later motion
                // and its lift are ignored and the touch ends just once.
                if (it == fingers.end()) break;
                // A finger that slides off the glass ends there, as a lifted one would: the phone
                // may go on reporting it out of the screen until it lifts.
                const bool off = e.tfinger.x < 0 || e.tfinger.x > 1 || e.tfinger.y < 0 || e.tfinger.y > 1;
                // The end point is held on the screen's edge: x = 1.02 is converted as 1.0, while
                // the test above used the raw value.
                glm::vec2 p = ToScreen(ctx, window, std::clamp(e.tfinger.x, 0.0f, 1.0f),
                                       std::clamp(e.tfinger.y, 0.0f, 1.0f), true);
                if (e.type == SDL_FINGERUP || off) {
                    in.TouchUp(it->second, p);
                    fingers.erase(it);
                } else {
                    in.TouchMove(it->second, p);
                }
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace bs::render
