#pragma once
// Input of one client context: touches (the mouse is the first touch), keys,
// and the named axes and buttons that the on-screen controls and programs
// (tests, bots) drive in the same way.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

namespace bs {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int id = 0;
    glm::vec2 position{0.0f};  // screen pixels, origin bottom-left, y up
    glm::vec2 delta{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // --- reading (game code) ---
    const std::vector<Touch>& Touches() const { return touches_; }
    float GetAxis(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    bool GetKey(std::string_view key) const;
    bool GetKeyDown(std::string_view key) const;
    // Text typed this frame (for the focused input field).
    const std::string& TypedText() const { return typed_; }

    // --- driving (platform window, on-screen controls, tests, bots) ---
    void SetAxis(std::string_view name, float value);
    void SetButton(std::string_view name, bool down);
    void SetKey(std::string_view key, bool down);
    void AddTypedText(std::string_view text) { typed_ += text; }
    // Touch events: a touch begins, moves and ends; positions in screen pixels.
    void TouchDown(int id, glm::vec2 position);
    void TouchMove(int id, glm::vec2 position);
    void TouchUp(int id, glm::vec2 position);

    // Called by the context at the end of a frame: clears per-frame edges.
    void EndFrame();

private:
    struct ButtonState {
        bool down = false;
        bool pressedThisFrame = false;
        bool releasedThisFrame = false;
    };
    Touch* FindTouch(int id);

    std::vector<Touch> touches_;
    std::unordered_map<std::string, float> axes_;
    std::unordered_map<std::string, ButtonState> buttons_;
    std::unordered_map<std::string, ButtonState> keys_;
    std::string typed_;
};

// Distances in pixels from the screen's edges that the interface keeps clear of: a notch or
// camera cut-out, rounded corners, a home bar. The program sets them (a flag on a desktop,
// the display cut-out on a phone); the 3D view still fills the whole screen.
struct SafeInsets {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// Screen size in pixels; the window or the headless default sets it.
struct Screen {
    int width = 1280;
    int height = 720;
    float dpi = 96.0f;
    bool fullScreen = false;
    SafeInsets safeArea;
};

}  // namespace bs
