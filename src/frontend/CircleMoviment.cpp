/*
 * Advances an angle by frame time and places the object on a circle around its starting position.
 * At angle 0 it sits Radius above the centre, so the first frame moves it off its starting point.
 */
#include "frontend/CircleMoviment.h"

#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(CircleMoviment, [](bs::TypeBuilder<CircleMoviment>& t) {
    t.Field("RotateSpeed", &CircleMoviment::RotateSpeed).Field("Radius", &CircleMoviment::Radius);
});

void CircleMoviment::OnStart() {
    glm::vec3 p = transform().Position();
    center = {p.x, p.y};
}

void CircleMoviment::OnFrame() {
    angle += RotateSpeed * Ctx().time().DeltaTime();
    transform().SetPosition({center.x + std::sin(angle) * Radius, center.y + std::cos(angle) * Radius, 0.0f});
}
