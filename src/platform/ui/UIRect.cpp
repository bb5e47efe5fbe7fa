/*
 * Computes an element's rectangle from its parent's and keeps its transform in step. Reading a
 * rectangle runs Sync, which asks the parent for its own rectangle first, so ancestors are laid
 * out before their children. Sync also remembers what it last wrote, which lets it recognise moves
 * made directly on the transform. Screen queries then map the local rectangle through the
 * transform.
 */
#include "platform/ui/UIRect.h"

#include <algorithm>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Canvas.h"

namespace bs {

BS_COMPONENT(UIRect, [](TypeBuilder<UIRect>& t) {
    t.Field("anchorMin", &UIRect::anchorMin)
        .Field("anchorMax", &UIRect::anchorMax)
        .Field("pivot", &UIRect::pivot)
        .Field("anchoredPosition", &UIRect::anchoredPosition)
        .Field("sizeDelta", &UIRect::sizeDelta)
        .Field("ignoreSafeArea", &UIRect::ignoreSafeArea);
});

Rect UIRect::ParentRect() {
    if (GameObject* parent = object().Parent()) {
        if (auto* rect = parent->GetComponent<UIRect>(); rect && !parent->GetComponent<Canvas>())
            return ignoreSafeArea ? OverInsets(rect->LocalRect()) : rect->LocalRect();
        if (auto* canvas = parent->GetComponent<Canvas>()) {
            if (canvas->IsRoot()) {
                // The canvas must be up to date before either of its rectangles is read.
                canvas->Sync();
                return ignoreSafeArea ? canvas->ScreenLocalRect() : canvas->LocalRect();
            }
            if (auto* rect = parent->GetComponent<UIRect>())
                return ignoreSafeArea ? OverInsets(rect->LocalRect()) : rect->LocalRect();
        }
    }
    const Screen& s = Ctx().screen();
    return Rect{glm::vec2(0.0f), glm::vec2(s.width, s.height)};
}

Rect UIRect::OverInsets(Rect parent) {
    const Canvas* canvas = Canvas::Of(object());
    while (canvas && !canvas->IsRoot()) canvas = Canvas::Of(*canvas->object().Parent());
    if (!canvas) return parent;
    const Rect safe = canvas->LocalRect(), screen = canvas->ScreenLocalRect();
    // The margins between the safe area and the screen, in the root canvas's units. With safe
    // heights 30 to 970 on a screen of 0 to 1000, a parent at 30 with height 940 becomes one at 0
    // with height 1000.
    const glm::vec2 below = safe.min - screen.min, above = screen.Max() - safe.Max();
    return Rect{parent.min - below, parent.size + below + above};
}

void UIRect::Sync() {
    Rect parent = ParentRect();
    glm::vec2 aMin = parent.min + anchorMin * parent.size;
    glm::vec2 aMax = parent.min + anchorMax * parent.size;
    // The point anchoredPosition is measured from. In a parent 400 wide starting at 0, anchors 0
    // and 1 with pivot 0.5 give 200; a sizeDelta of -40 then makes the element 360 wide.
    glm::vec2 ref = aMin + (aMax - aMin) * pivot;
    size_ = glm::max(aMax - aMin + sizeDelta, glm::vec2(0.0f));

    Transform& t = transform();
    glm::vec3 local = t.LocalPosition();
    glm::vec2 localXY(local.x, local.y);
    // Someone moved the transform since the last layout: the move shifts the anchored position.
    // After a reparenting the local position is relative to the new parent.
    GameObject* parentNow = object().Parent();
    // A changed anchoredPosition wins over a moved transform. Under the same parent the old
    // reference is used, because the old position was written against it: with reference 200, a
    // move from 210 to 230 turns an anchored 10 into 30.
    if (synced_ && anchoredPosition == lastAnchored_ && localXY != lastLocal_)
        anchoredPosition = localXY - (parentNow == lastParent_ ? lastRef_ : ref);
    lastParent_ = parentNow;
    glm::vec2 want = ref + anchoredPosition;
    // Depth is left as it was, and an unchanged position is not written again.
    if (localXY != want) t.SetLocalPosition(glm::vec3(want, local.z));
    lastRef_ = ref;
    lastLocal_ = want;
    lastAnchored_ = anchoredPosition;
    synced_ = true;
}

Rect UIRect::LocalRect() {
    Sync();
    // The pivot is the local origin: width 100 with pivot 0.25 spans -25 to 75.
    return Rect{-size_ * pivot, size_};
}

std::array<glm::vec2, 4> UIRect::ScreenCorners() {
    // Must come first, as it may move the transform used for the corners.
    Rect r = LocalRect();
    const Transform& t = transform();
    auto corner = [&](float x, float y) {
        glm::vec3 w = t.TransformPoint(glm::vec3(x, y, 0.0f));
        return glm::vec2(w.x, w.y);
    };
    glm::vec2 mx = r.Max();
    return {corner(r.min.x, r.min.y), corner(r.min.x, mx.y), corner(mx.x, mx.y), corner(mx.x, r.min.y)};
}

Rect UIRect::ScreenRect() {
    auto c = ScreenCorners();
    // A rotated element gets the upright box around its corners, which can be larger than the
    // element.
    glm::vec2 lo = c[0], hi = c[0];
    for (const auto& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Rect{lo, hi - lo};
}

glm::vec2 UIRect::ScreenCenter() {
    return ScreenRect().Center();
}

bool UIRect::ContainsScreenPoint(glm::vec2 point) {
    Rect r = LocalRect();
    const Transform& t = transform();
    glm::vec3 local = t.InverseTransformPoint(glm::vec3(point, t.Position().z));
    return r.Contains(glm::vec2(local.x, local.y));
}

void UIRect::SetOffsetMin(glm::vec2 value) {
    // Read before sizeDelta changes, since it depends on it. With the upper edge at 80 and a new
    // lower edge of -20, the size becomes 100 and, at pivot 0.5, the position 30, so the upper
    // edge stays at 80.
    glm::vec2 offsetMax = OffsetMax();
    sizeDelta = offsetMax - value;
    anchoredPosition = value + sizeDelta * pivot;
    Sync();
}

void UIRect::SetOffsetMax(glm::vec2 value) {
    glm::vec2 offsetMin = OffsetMin();
    sizeDelta = value - offsetMin;
    anchoredPosition = offsetMin + sizeDelta * pivot;
    Sync();
}

}  // namespace bs
