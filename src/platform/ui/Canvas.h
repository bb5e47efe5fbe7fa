#pragma once
// A screen-space canvas: the root of a tree of interface elements. A root
// canvas sits at the centre of the screen's safe area (the screen less its
// insets, see Screen::safeArea), scaled so that its reference resolution
// fills that area; world positions under it are screen pixels (origin
// bottom-left, y up). Elements that must reach the screen's edges (backdrops,
// tints) say so with UIRect::ignoreSafeArea.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/engine/Component.h"
#include "platform/ui/Rect.h"

namespace bs {

struct Screen;

// The player's interface scale: every canvas that scales with the screen is drawn this many times
// its usual size (1: as designed), so its layout has that much less room in its own units.
struct InterfaceScale {
    float value = 1.0f;
    static InterfaceScale& Of(Context& ctx);
};

class Canvas : public Component {
public:
    glm::vec2 referenceResolution{1280.0f, 720.0f};
    // 0 matches the width, 1 the height, in between a blend of both.
    float matchWidthOrHeight = 0.5f;
    // false: one canvas unit is one screen pixel.
    bool scaleWithScreen = true;
    // Canvases draw in increasing order; equal orders in creation order. Touches
    // meet the one drawn last first.
    int sortingOrder = 0;
    // A nested canvas normally draws within its parent's turn; with this set it
    // takes a turn of its own by its sortingOrder, among the root canvases.
    bool overrideSorting = false;
    // Laid over the whole screen in this canvas's turn, before its own elements: the dimming
    // of a modal layer, so that everything drawn in earlier turns (the controls, the
    // first-person view) sits visibly behind it. Transparent: none. It takes every touch
    // its own elements leave, so that nothing under it reacts.
    glm::vec4 backdrop{0.0f};

    void OnCreate() override { Sync(); }
    void OnEnable() override { Sync(); }

    // Screen pixels per canvas unit: the screen's own scale times the interface scale.
    float ScaleFactor() const;
    // The canvas rectangle (the safe area) in its own units, relative to its centre.
    Rect LocalRect() const;
    // The whole screen in the same units.
    Rect ScreenLocalRect() const;
    // A canvas with no canvas above it.
    bool IsRoot() const;
    // Drawn (and hit) in a turn of its own: a root canvas, or a nested one that overrides sorting.
    bool OwnsTurn() const { return overrideSorting || IsRoot(); }
    // Puts a root canvas at the screen centre with the current scale.
    void Sync();

    // The nearest canvas at or above the object, or nullptr.
    static Canvas* Of(const GameObject& object);
    // The usual scale of a canvas that matches width or height.
    static float ScaleFor(glm::vec2 screen, glm::vec2 reference, float match);
    // The part of the screen inside its insets, in pixels. Insets that would leave nothing
    // are ignored.
    static Rect SafeArea(const Screen& screen);
};

}  // namespace bs
