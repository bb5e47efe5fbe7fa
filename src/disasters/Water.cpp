/*
 * When a collider enters, places a splash at its x and z but at the water object's own height,
 * then passes the entering object to MatchLinks::KillPlayer whether or not the splash could be
 * created.
 */
#include "disasters/Water.h"

#include <glm/geometric.hpp>

#include "core/MatchLinks.h"
#include "disasters/LocalSpawn.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"

BS_COMPONENT(Water, [](bs::TypeBuilder<Water>&) {});

namespace {
constexpr const char* kPropTag = "Prop";
constexpr glm::vec3 kImportedScale{100.0f, 100.0f, 100.0f};
constexpr float kPropSplashFactor = 1.5f;
}  // namespace

void Water::OnTriggerEnter(bs::Collider& other) {
    HandleContact(other.object());
}

// The size is the length of the scale vector, so a unit object gives about 1.73; under a unit
// parent tagged as a prop, 1.5 times the parent's scale counts instead, about 2.6.
float Water::SplashSize(const bs::GameObject& entering) {
    glm::vec3 size = entering.transform().LocalScale();
    if (const bs::GameObject* parent = entering.Parent(); parent && parent->CompareTag(kPropTag))
        size = parent->transform().LocalScale() * kPropSplashFactor;
    // Without this, a scale of 100 on each axis would give a splash of about 173.
    if (size == kImportedScale) size = glm::vec3(1.0f);
    return glm::length(size);
}

void Water::HandleContact(bs::GameObject& other) {
    const glm::vec3 at = other.transform().Position();
    if (bs::GameObject* splash =
            LocalSpawn::WithOwnRotation(Ctx(), kSplashTemplate, {at.x, transform().Position().y, at.z}))
        splash->transform().SetLocalScale(glm::vec3(SplashSize(other)));
    MatchLinks::KillPlayer(other);
}
