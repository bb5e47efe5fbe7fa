#include "platform/ui/Canvas.h"

#include <cmath>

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

float Canvas::ScaleFor(glm::vec2 screen, glm::vec2 reference, float match) {
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    return std::pow(screen.x / reference.x, 1.0f - match) * std::pow(screen.y / reference.y, match);
}

float Canvas::ScaleFactor() const {
    if (!scaleWithScreen) return 1.0f;
    const Screen& s = Ctx().screen();
    return ScaleFor(glm::vec2(s.width, s.height), referenceResolution, matchWidthOrHeight);
}

Rect Canvas::LocalRect() const {
    const Screen& s = Ctx().screen();
    glm::vec2 size = glm::vec2(s.width, s.height) / ScaleFactor();
    return Rect{-size * 0.5f, size};
}

bool Canvas::IsRoot() const {
    GameObject* parent = object().Parent();
    return !parent || !Of(*parent);
}

void Canvas::Sync() {
    if (!IsRoot()) return;
    const Screen& s = Ctx().screen();
    float k = ScaleFactor();
    Transform& t = transform();
    glm::vec3 center(s.width * 0.5f, s.height * 0.5f, 0.0f);
    if (t.Position() != center) t.SetPosition(center);
    if (t.Rotation() != glm::quat(1, 0, 0, 0)) t.SetRotation(glm::quat(1, 0, 0, 0));
    if (t.LocalScale() != glm::vec3(k)) t.SetLocalScale(glm::vec3(k));
}

Canvas* Canvas::Of(const GameObject& object) {
    return object.GetComponentInParent<Canvas>();
}

}  // namespace bs
