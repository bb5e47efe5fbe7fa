#pragma once
// Turns the touches of a client (the mouse is the first touch) into pointer
// events on interface elements, and the desktop keys into the on-screen
// controls' axes and buttons: W, A, S, D and the arrows into "Horizontal" and
// "Vertical", Space into "Jump". Add one to every client context that has an
// interface, before any system that reads the axes.

#include <unordered_map>

#include <glm/vec2.hpp>

#include "platform/engine/Handle.h"
#include "platform/engine/System.h"

namespace bs {

class Context;
class GameObject;
struct PointerEventData;

class UIEventSystem : public System {
public:
    explicit UIEventSystem(Context& ctx) : ctx_(ctx) {}

    // Pixels a pressed pointer moves before a drag begins.
    float dragThreshold = 5.0f;
    bool keyboardControls = true;

    void BeginFrame() override;

    // Whether the pointer went down on an interface element.
    bool IsPointerOverUI(int pointerId) const;

private:
    struct Pointer {
        Ref<GameObject> press;  // receives down and up
        Ref<GameObject> click;  // clicked when released over it
        Ref<GameObject> drag;
        glm::vec2 pressPosition{0.0f};
        glm::vec2 last{0.0f};
        bool dragging = false;
        bool overUI = false;
    };

    void Press(int id, glm::vec2 position);
    void Move(Pointer& p, int id, glm::vec2 position);
    void Release(Pointer& p, int id, glm::vec2 position);
    bool CloseOpenLists(glm::vec2 position);
    void EndEditsOutside(GameObject* hit);
    // The joysticks' axes, and the desktop keys where no joystick takes them.
    void DriveControls();

    Context& ctx_;
    std::unordered_map<int, Pointer> pointers_;
    glm::vec2 keyAxes_{0.0f};
    bool jumpKey_ = false;
};

}  // namespace bs
