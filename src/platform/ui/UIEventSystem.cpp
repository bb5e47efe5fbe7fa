#include "platform/ui/UIEventSystem.h"

#include <algorithm>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/engine/Context.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/UITree.h"

namespace bs {

namespace {

// The nearest object at or above `from` with an enabled handler of kind H. A touch on a modal
// layer stays in it: whatever holds the layer never hears of it.
template <class H>
GameObject* FindHandler(GameObject* from) {
    for (GameObject* o = from; o; o = o->Parent()) {
        for (const auto& c : o->Components())
            if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) return o;
        if (IsModalLayer(*o)) break;
    }
    return nullptr;
}

// Runs fn on every enabled handler of kind H on the object.
template <class H, class Fn>
void Send(const Ref<GameObject>& target, Fn fn) {
    GameObject* o = target.Get();
    if (!o || !o->ActiveInHierarchy()) return;
    // Handlers are gathered before any runs, since a callback may add, remove or disable
    // components. Each reference is resolved and checked again just before its call.
    std::vector<Ref<Component>> handlers;
    for (const auto& c : o->Components())
        if (dynamic_cast<H*>(c.get())) handlers.emplace_back(c.get());
    for (auto& ref : handlers) {
        Component* c = ref.Get();
        if (c && c->IsActiveAndEnabled()) fn(*dynamic_cast<H*>(c));
    }
}

}  // namespace

void UIEventSystem::BeginFrame() {
    std::vector<int> present;
    for (const Touch& t : ctx_.input().Touches()) {
        present.push_back(t.id);
        auto it = pointers_.find(t.id);
        if (it == pointers_.end()) {
            // A touch first seen in its Ended phase is pressed here and released below, so a very
            // quick tap still gets both events.
            Press(t.id, t.position);
            it = pointers_.find(t.id);
        } else if (t.position != it->second.last) {
            // Runs before a release in the same frame, so the last movement reaches the drag
            // before it ends.
            Move(it->second, t.id, t.position);
        }
        if (t.phase == TouchPhase::Ended) {
            Release(it->second, t.id, t.position);
            pointers_.erase(it);
        }
    }
    // A touch that vanished without an end still lets go of what it held.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        if (std::find(present.begin(), present.end(), it->first) == present.end()) {
            Release(it->second, it->first, it->second.last);
            it = pointers_.erase(it);
        } else {
            ++it;
        }
    }
    // Comes after the touches so that this frame's joystick movement reaches the axes in this
    // frame.
    DriveControls();
}

bool UIEventSystem::IsPointerOverUI(int pointerId) const {
    // Tells where the touch began, not where it is now; false once the pointer has been released
    // and erased.
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.overUI;
}

bool UIEventSystem::CloseOpenLists(glm::vec2 position) {
    bool any = false;
    for (Dropdown* d : ctx_.FindObjectsOfType<Dropdown>()) {
        if (!d->IsExpanded()) continue;
        any = true;
        // Every expanded list gets the press, so the loop does not stop at the first.
        d->PressWhileExpanded(position);
    }
    return any;
}

void UIEventSystem::EndEditsOutside(GameObject* hit) {
    // Pressing a child of a field keeps the edit when the upward search ends at the field. A press
    // on nothing gives nullptr and ends any focused edit.
    GameObject* clicked = FindHandler<PointerClickHandler>(hit);
    for (InputField* f : ctx_.FindObjectsOfType<InputField>())
        if (f->IsFocused() && &f->object() != clicked) f->DeactivateInputField();
}

void UIEventSystem::Press(int id, glm::vec2 position) {
    Pointer& p = pointers_[id];
    p.pressPosition = p.last = position;
    // An open list takes the whole touch, as a modal layer would.
    if (CloseOpenLists(position)) {
        p.overUI = true;
        return;
    }
    GameObject* hit = RaycastInterface(ctx_, position);
    p.overUI = hit != nullptr;
    EndEditsOutside(hit);
    if (!hit) return;
    GameObject* press = FindHandler<PointerPressHandler>(hit);
    GameObject* drag = FindHandler<DragHandler>(hit);
    // One finger to a control: another finger landing on what a finger already holds or drags
    // (the joystick, the look area, a held Fire) takes nothing, so it neither restarts the
    // control nor lets go of it when it lifts.
    for (const auto& [other, q] : pointers_) {
        if (other == id) continue;
        // Named in the capture: clang 14 (the fuzz build) cannot capture a structured binding.
        auto held = [&q = q](const GameObject* o) { return o && (q.press.Get() == o || q.drag.Get() == o); };
        if (held(press) || held(drag)) return;
    }
    p.press = Ref<GameObject>(press);
    p.click = Ref<GameObject>(FindHandler<PointerClickHandler>(hit));
    p.drag = Ref<GameObject>(drag);
    PointerEventData e{id, position, glm::vec2(0.0f), position};
    Send<PointerPressHandler>(p.press, [&](PointerPressHandler& h) { h.OnPointerDown(e); });
}

void UIEventSystem::Move(Pointer& p, int id, glm::vec2 position) {
    // The delta needs the old position, so it is taken before the next line overwrites it.
    PointerEventData e{id, position, position - p.last, p.pressPosition};
    p.last = position;
    if (!p.drag) return;
    if (!p.dragging) {
        // Measured from the press point, not step by step, so slow movement adds up. With a
        // threshold of 5, a move of (3, 4) is exactly 5 and starts the drag.
        if (glm::distance(position, p.pressPosition) < dragThreshold) return;
        p.dragging = true;
        Send<DragHandler>(p.drag, [&](DragHandler& h) { h.OnBeginDrag(e); });
        // Dragging something else than what was pressed cancels the press.
        if (p.press.Get() && p.press.Get() != p.drag.Get()) {
            Send<PointerPressHandler>(p.press, [&](PointerPressHandler& h) { h.OnPointerUp(e); });
            p.press.Reset();
        }
        // A click survives a drag only when the same object handles both.
        if (p.click.Get() != p.drag.Get()) p.click.Reset();
    }
    // The event that begins a drag is also its first OnDrag; its delta covers the latest step, not
    // the whole way from the press.
    Send<DragHandler>(p.drag, [&](DragHandler& h) { h.OnDrag(e); });
}

void UIEventSystem::Release(Pointer& p, int id, glm::vec2 position) {
    PointerEventData e{id, position, glm::vec2(0.0f), p.pressPosition};
    Send<PointerPressHandler>(p.press, [&](PointerPressHandler& h) { h.OnPointerUp(e); });
    if (p.click) {
        // The hit test is repeated at the release point; sliding off the element before letting go
        // gives no click.
        GameObject* over = FindHandler<PointerClickHandler>(RaycastInterface(ctx_, position));
        if (over == p.click.Get())
            Send<PointerClickHandler>(p.click, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
    }
    if (p.dragging) Send<DragHandler>(p.drag, [&](DragHandler& h) { h.OnEndDrag(e); });
}

void UIEventSystem::DriveControls() {
    Input& in = ctx_.input();
    auto key = [&](const char* a, const char* b) { return in.GetKey(a) || in.GetKey(b) ? 1.0f : 0.0f; };
    glm::vec2 keys(0.0f);
    // Opposite keys cancel: D and A together give 1 - 1 = 0.
    if (keyboardControls) keys = {key("D", "Right") - key("A", "Left"), key("W", "Up") - key("S", "Down")};
    std::vector<Joystick*> sticks;
    for (Joystick* j : ctx_.FindListed<Joystick>())
        if (j->IsActiveAndEnabled()) sticks.push_back(j);
    for (Joystick* j : sticks) j->WriteAxes(keys);
    // With no active joystick the keys write the axes themselves, and only on a change, so axes
    // set by other code are not overwritten each frame.
    if (sticks.empty() && keys != keyAxes_) {
        in.SetAxis("Horizontal", keys.x);
        in.SetAxis("Vertical", keys.y);
    }
    keyAxes_ = keys;
    bool jump = keyboardControls && in.GetKey("Space");
    // Only changes of the key are sent; an idle Space therefore does not release a jump held by an
    // on-screen button.
    if (jump != jumpKey_) in.SetButton("Jump", jump);
    jumpKey_ = jump;
}

}  // namespace bs
