#pragma once
// Local creation of effect and hazard templates that keep the rotation their
// template data gives them.

#include <string_view>

#include <glm/vec3.hpp>

namespace bs {
class Context;
class GameObject;
}  // namespace bs

namespace LocalSpawn {

// The template created on this client at position with its own rotation; nullptr (logged) when it cannot be
// loaded.
bs::GameObject* WithOwnRotation(bs::Context& ctx, std::string_view templateName, const glm::vec3& position);

}  // namespace LocalSpawn
