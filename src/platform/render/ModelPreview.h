#pragma once
// Draws a resource template into a square image on a background colour, as
// the shop and the weapon slots show their items. The template's meshes are
// read from its data: none of its components run.

#include <memory>
#include <string_view>

#include <glm/vec4.hpp>

namespace bs {
class Context;
struct Texture;
}  // namespace bs

namespace bs::render {

// A size x size image of the template's meshes, seen from the front and a
// little above. Without a render system (headless), or for a template that
// cannot be loaded (logged), the image holds the background alone.
std::shared_ptr<const Texture> RenderModelPreview(Context& ctx, std::string_view templateName, int size,
                                                  glm::vec4 background);

}  // namespace bs::render
