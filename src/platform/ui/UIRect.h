#pragma once
// The rectangle of an interface element, laid out in its parent's rectangle
// (or the canvas, or the whole screen for an element with neither).
//
// The element's transform stays the one truth about where it is: layout
// writes the local position from the anchors, and code that moves the
// transform (slides, shakes) moves anchoredPosition with it.

#include <array>

#include <glm/vec2.hpp>

#include "platform/engine/Component.h"
#include "platform/ui/Rect.h"

namespace bs {

class UIRect : public Component {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};
    // Laid out as if the parent reached over the screen's safe-area insets to its edges: for
    // backdrops and tints that must cover the whole screen. Meant for elements whose parent
    // fills the safe area (the canvas, or a panel stretched over it).
    bool ignoreSafeArea = false;

    void OnCreate() override { Sync(); }
    void OnEnable() override { Sync(); }

    // In its own local units, relative to its pivot.
    Rect LocalRect();
    glm::vec2 Size() { return LocalRect().size; }
    // Corners on screen (pixels): lower-left, upper-left, upper-right, lower-right.
    std::array<glm::vec2, 4> ScreenCorners();
    // Bounds of the corners on screen.
    Rect ScreenRect();
    glm::vec2 ScreenCenter();
    // Whether a screen point lies inside, rotation and scale included.
    bool ContainsScreenPoint(glm::vec2 point);

    // Edges relative to the anchors: lower-left and upper-right.
    glm::vec2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    glm::vec2 OffsetMax() const { return anchoredPosition + sizeDelta * (glm::vec2(1.0f) - pivot); }
    void SetOffsetMin(glm::vec2 value);
    void SetOffsetMax(glm::vec2 value);

    // Lays the element out again (parents first).
    void Sync();

private:
    Rect ParentRect();
    // The parent's rectangle grown by the safe-area insets.
    Rect OverInsets(Rect parent);

    bool synced_ = false;
    glm::vec2 size_{0.0f};
    glm::vec2 lastRef_{0.0f};
    glm::vec2 lastLocal_{0.0f};
    glm::vec2 lastAnchored_{0.0f};
    GameObject* lastParent_ = nullptr;  // compared only, never followed
};

}  // namespace bs
