#include "platform/render/MeshRenderer.h"

#include <array>
#include <string_view>

#include "platform/engine/ComponentRegistry.h"

namespace bs::render {

namespace {
constexpr std::array<std::string_view, kPrimitiveMeshCount> kMeshNames = {"Box",      "Sphere", "Capsule",
                                                                          "Cylinder", "Plane",  "Cone"};
}  // namespace

bool ParsePrimitiveMesh(const std::string& name, PrimitiveMesh& out) {
    for (size_t i = 0; i < kMeshNames.size(); ++i) {
        if (kMeshNames[i] == name) {
            out = static_cast<PrimitiveMesh>(i);
            return true;
        }
    }
    return false;
}

BS_COMPONENT_NAMED(MeshRenderer, "MeshRenderer", [](TypeBuilder<MeshRenderer>& t) {
    t.Field("color", &MeshRenderer::color)
        .Field("lit", &MeshRenderer::lit)
        .Custom("mesh", [](const Value& v, MeshRenderer& r, std::string& err) {
            if (v.IsString() && ParsePrimitiveMesh(v.AsString(), r.mesh)) return true;
            err = "mesh must be one of Box, Sphere, Capsule, Cylinder, Plane, Cone";
            return false;
        });
});

BS_COMPONENT_NAMED(DirectionalLight, "DirectionalLight", [](TypeBuilder<DirectionalLight>& t) {
    t.Field("color", &DirectionalLight::color)
        .Field("intensity", &DirectionalLight::intensity)
        .Field("ambient", &DirectionalLight::ambient);
});

}  // namespace bs::render
