/*
 * Turns pushed input into state that game code polls during a frame. Setters and touch calls
 * record levels and edges as they arrive, and getters read them by name. EndFrame wipes the edges,
 * so it has to run after the frame's readers. A name that was never set reads as 0 or false.
 */
#include "platform/engine/Input.h"

#include <algorithm>

namespace bs {

namespace {
template <class Map>
auto* FindIn(const Map& m, std::string_view name) {
    auto it = m.find(std::string(name));
    return it == m.end() ? nullptr : &it->second;
}
}  // namespace

float Input::GetAxis(std::string_view name) const {
    auto* v = FindIn(axes_, name);
    return v ? *v : 0.0f;
}

bool Input::GetButton(std::string_view name) const {
    auto* b = FindIn(buttons_, name);
    return b && b->down;
}

bool Input::GetButtonDown(std::string_view name) const {
    auto* b = FindIn(buttons_, name);
    return b && b->pressedThisFrame;
}

bool Input::GetButtonUp(std::string_view name) const {
    auto* b = FindIn(buttons_, name);
    return b && b->releasedThisFrame;
}

bool Input::GetKey(std::string_view key) const {
    auto* b = FindIn(keys_, key);
    return b && b->down;
}

bool Input::GetKeyDown(std::string_view key) const {
    auto* b = FindIn(keys_, key);
    return b && b->pressedThisFrame;
}

void Input::SetAxis(std::string_view name, float value) { axes_[std::string(name)] = std::clamp(value, -1.0f, 1.0f); }


// Edges come from changes only, so repeating down=true raises no second press. A press and release
// within one frame leaves both edges set while GetButton already reads false.
void Input::SetButton(std::string_view name, bool down) {
    auto& b = buttons_[std::string(name)];
    if (down && !b.down) b.pressedThisFrame = true;
    if (!down && b.down) b.releasedThisFrame = true;
    b.down = down;
}

void Input::SetKey(std::string_view key, bool down) {
    auto& b = keys_[std::string(key)];
    if (down && !b.down) b.pressedThisFrame = true;
    if (!down && b.down) b.releasedThisFrame = true;
    b.down = down;
}

// Ended touches are skipped, so an id can begin again in the same frame as a second entry.
Touch* Input::FindTouch(int id) {
    for (auto& t : touches_)
        if (t.id == id && t.phase != TouchPhase::Ended) return &t;
    return nullptr;
}

void Input::TouchDown(int id, glm::vec2 position) {
    if (Touch* t = FindTouch(id)) {
        t->position = position;
        return;
    }
    touches_.push_back(Touch{id, position, glm::vec2(0.0f), TouchPhase::Began});
}

void Input::TouchMove(int id, glm::vec2 position) {
    Touch* t = FindTouch(id);
    if (!t) return;
    // Deltas add up over the frame: moves from x 10 to 14 to 20 give 10.
    t->delta += position - t->position;
    t->position = position;
    // A new touch stays Began until EndFrame, even if it moves, so readers still see its start.
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void Input::TouchUp(int id, glm::vec2 position) {
    Touch* t = FindTouch(id);
    if (!t) return;
    t->delta += position - t->position;
    t->position = position;
    t->phase = TouchPhase::Ended;
}

void Input::EndFrame() {
    // Ended touches are dropped only here, which keeps them visible for the rest of their last
    // frame.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) { return t.phase == TouchPhase::Ended; }),
                   touches_.end());
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta = glm::vec2(0.0f);
    }
    for (auto* m : {&buttons_, &keys_})
        for (auto& [_, b] : *m) b.pressedThisFrame = b.releasedThisFrame = false;
    typed_.clear();
}

}  // namespace bs
