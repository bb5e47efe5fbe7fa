/*
 * Draws a template's meshes into a square image without creating its objects. RenderModelPreview
 * looks up the description, Collect walks its object tree into draw items, FrameItems places a
 * camera from their bounds, and the RenderSystem draws them. The image starts out filled with the
 * background, so the early returns still hand back a complete picture.
 */
#include "platform/render/ModelPreview.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/engine/Context.h"
#include "platform/engine/Resources.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SceneRenderer.h"
#include "platform/ui/Texture.h"

namespace bs::render {

namespace {

constexpr int kMaxPreviewSize = 2048;
constexpr float kFieldOfView = 30.0f;

// Data of a template refers to objects that do not exist here; meshes need none.
class NoObjects : public RefResolver {
public:
    GameObject* Resolve(const std::string&) override { return nullptr; }
};

// Walks depth first, passing each object's matrix down as the parent of its children. An inactive
// object takes its whole subtree out of the picture.
void Collect(const ObjectDesc& d, const glm::mat4& parent, std::vector<DrawItem>& out) {
    if (!d.active) return;
    glm::mat4 m = parent * glm::translate(glm::mat4(1.0f), d.position) * glm::mat4_cast(d.rotation) *
                  glm::scale(glm::mat4(1.0f), d.scale);
    for (const ComponentDesc& c : d.components) {
        // Compares the exact type, so a class derived from MeshRenderer would not be drawn.
        if (!c.type || c.type->type != typeid(MeshRenderer)) continue;
        // The setters fill a temporary component, so fields the template leaves out keep the class
        // defaults.
        MeshRenderer r;
        NoObjects none;
        std::string err;
        for (const auto& [_, setter] : c.setters) setter(r, none, err);
        out.push_back({r.mesh, m, r.color, r.lit});
    }
    for (const ObjectDesc& child : d.children) Collect(child, m, out);
}

// A camera in front of the items (+z), a little right and above, framing them all.
ViewSetup FrameItems(const std::vector<DrawItem>& items) {
    // Inverted bounds let the first item replace both. The list must not be empty, which the
    // caller checks.
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const DrawItem& item : items) {
        glm::vec3 bMin, bMax;
        TransformedBounds(item.mesh, item.model, bMin, bMax);
        lo = glm::min(lo, bMin);
        hi = glm::max(hi, bMax);
    }
    glm::vec3 center = (lo + hi) * 0.5f;
    // Half the box's diagonal is the radius of a sphere around it; the minimum keeps the distance
    // above zero.
    float radius = std::max(0.01f, glm::length(hi - lo) * 0.5f);
    // The sine makes the view cone touch the sphere, where a tangent would cut its rim: radius 1
    // needs a distance of about 3.86.
    float distance = radius / std::sin(glm::radians(kFieldOfView) * 0.5f);
    glm::vec3 toEye = glm::normalize(glm::vec3(0.45f, 0.35f, 1.0f));
    ViewSetup view;
    view.eye = center + toEye * distance;
    glm::quat rotation = glm::quatLookAtLH(-toEye, glm::vec3(0, 1, 0));
    // The engine's camera convention: +z forward, mirrored into GL's view space.
    glm::mat4 world = glm::translate(glm::mat4(1.0f), view.eye) * glm::mat4_cast(rotation);
    view.view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(world);
    // With radius 1 the sphere spans depths 2.86 to 4.86, inside the planes at about 0.19 and
    // 5.86.
    view.projection =
        glm::perspective(glm::radians(kFieldOfView), 1.0f, distance * 0.05f, distance + radius * 2.0f);
    return view;
}

}  // namespace

std::shared_ptr<const Texture> RenderModelPreview(Context& ctx, std::string_view templateName, int size,
                                                  glm::vec4 background) {
    // Clamped before the image is allocated: 0 gives a 1 x 1 image and 5000 gives 2048 x 2048.
    size = std::clamp(size, 1, kMaxPreviewSize);
    auto image = std::make_shared<Texture>(size, size, background);
    std::string error;
    const ObjectDesc* desc = ctx.resources().Template(templateName, error);
    if (!desc) {
        ctx.log().Error("model preview: " + error);
        return image;
    }
    std::vector<DrawItem> items;
    Collect(*desc, glm::mat4(1.0f), items);
    RenderSystem* system = ctx.GetSystem<RenderSystem>();
    if (items.empty() || !system) return image;
    ViewSetup view = FrameItems(items);
    if (!system->RenderItemsImage(items, view, background, size, *image))
        ctx.log().Warn("model preview not drawn");
    return image;
}

}  // namespace bs::render
