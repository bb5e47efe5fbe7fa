#pragma once
// A bot's hands on the same controls a person uses: the joystick axes, the
// jump button, drags over the look area and taps on the screen. A tap presses
// the screen at a widget's centre and lets go a frame later, so the interface
// decides what it hits, as it would for a finger.

#include <glm/vec2.hpp>

namespace bs {
class Context;
class GameObject;
}  // namespace bs

class BotHands {
public:
    static constexpr int kTapFinger = 11;

    explicit BotHands(bs::Context& ctx) : ctx_(ctx) {}

    // Lets go of last frame's jump and finishes a tap under way. Call first every frame.
    void BeginFrame();
    // Joystick axes: x "Horizontal", y "Vertical".
    void Move(glm::vec2 axes);
    void Stop() { Move(glm::vec2(0.0f)); }
    // One frame of the jump button, as a quick tap.
    void Jump();
    // Presses the widget's centre; false when it is off screen or a tap is still under way.
    bool Tap(bs::GameObject* widget);
    bool Tapping() const { return tapping_; }
    // Drags the look towards a body yaw and a camera pitch (degrees, positive looks down).
    // Returns the larger of the two angles still to turn.
    float LookTowards(float yaw, float pitch);
    // Seen from behind (a prop), drags the view round towards a yaw; the body walks where it
    // looks. Returns the angle still to turn.
    float TurnView(float yaw);

private:
    bs::Context& ctx_;
    bool jumpHeld_ = false;
    bool tapping_ = false;
    bool released_ = false;
    glm::vec2 tapAt_{0.0f};
};
