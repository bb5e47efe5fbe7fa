/*
 * Derives a canvas's scale and rectangles from the current screen and writes them to a root
 * canvas's transform. Everything starts from the safe area: its size gives the scale, and its
 * centre is the origin of both local rectangles and the position Sync sets. Nothing is cached, so
 * each call follows the screen as it is then.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include <glm/common.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

namespace bs {

BS_COMPONENT(Canvas, [](TypeBuilder<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("scaleWithScreen", &Canvas::scaleWithScreen)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("backdrop", &Canvas::backdrop);
});

// Blends the two ratios by powers, so doubling one and halving the other cancel out at match 0.5.
// A 2560x720 screen against 1280x720 gives 2^0.5 * 1^0.5, about 1.41. A side of zero or less gives
// 1.
float Canvas::ScaleFor(glm::vec2 screen, glm::vec2 reference, float match) {
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    return std::pow(screen.x / reference.x, 1.0f - match) * std::pow(screen.y / reference.y, match);
}

Rect Canvas::SafeArea(const Screen& s) {
    const glm::vec2 full(static_cast<float>(s.width), static_cast<float>(s.height));
    const SafeInsets& in = s.safeArea;
    const glm::vec2 lo = glm::clamp(glm::vec2(in.left, in.bottom), glm::vec2(0.0f), full);
    const glm::vec2 hi = full - glm::clamp(glm::vec2(in.right, in.top), glm::vec2(0.0f), full);
    if (hi.x - lo.x < 1.0f || hi.y - lo.y < 1.0f) return Rect{glm::vec2(0.0f), full};
    return Rect{lo, hi - lo};
}

InterfaceScale& InterfaceScale::Of(Context& ctx) {
    return ctx.Global<InterfaceScale>();
}

float Canvas::ScaleFactor() const {
    if (!scaleWithScreen) return 1.0f;
    return ScaleFor(SafeArea(Ctx().screen()).size, referenceResolution, matchWidthOrHeight) *
           InterfaceScale::Of(Ctx()).value;
}

Rect Canvas::LocalRect() const {
    glm::vec2 size = SafeArea(Ctx().screen()).size / ScaleFactor();
    return Rect{-size * 0.5f, size};
}

Rect Canvas::ScreenLocalRect() const {
    const Screen& s = Ctx().screen();
    const float k = ScaleFactor();
    // The origin is the safe area's centre, so uneven insets make this rectangle lopsided: width
    // 1000, left inset 100 and k 1 give x from -550 to 450.
    return Rect{-SafeArea(s).Center() / k, glm::vec2(s.width, s.height) / k};
}

bool Canvas::IsRoot() const {
    // The search starts at the parent because Of would find this canvas itself.
    GameObject* parent = object().Parent();
    return !parent || !Of(*parent);
}

void Canvas::Sync() {
    if (!IsRoot()) return;
    float k = ScaleFactor();
    Transform& t = transform();
    glm::vec3 center(SafeArea(Ctx().screen()).Center(), 0.0f);
    if (t.Position() != center) t.SetPosition(center);
    if (t.Rotation() != glm::quat(1, 0, 0, 0)) t.SetRotation(glm::quat(1, 0, 0, 0));
    if (t.LocalScale() != glm::vec3(k)) t.SetLocalScale(glm::vec3(k));
}

Canvas* Canvas::Of(const GameObject& object) {
    return object.GetComponentInParent<Canvas>();
}

}  // namespace bs
