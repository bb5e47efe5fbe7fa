/*
 * Turns mesh and material names into enum values and registers MeshRenderer and DirectionalLight
 * with their fields. Both name tables are indexed by enum value, so the position ParseName finds
 * is the value itself. The setters for mesh and material go through the public parse functions,
 * which keeps one spelling of each name.
 */
#include "platform/render/MeshRenderer.h"

#include <array>
#include <string_view>

#include "platform/engine/ComponentRegistry.h"

namespace bs::render {

namespace {
// The order must follow PrimitiveMesh, as the index is cast straight to the enum. Too many names
// fail to compile, too few do not.
constexpr std::array<std::string_view, kPrimitiveMeshCount> kMeshNames = {
    "Box", "Sphere", "Capsule", "Cylinder", "Plane", "Cone", "Grid"};
// Same rule for Material: a new kind needs its name at the same position and a higher
// kMaterialCount.
constexpr std::array<std::string_view, kMaterialCount> kMaterialNames = {
    "None", "Wood", "Brick", "Stone", "Steel", "Grass", "Sand", "Concrete", "Water", "Stripes"};

// The index of name in names, as the enum it numbers.
template <class E, size_t N>
bool ParseName(const std::array<std::string_view, N>& names, const std::string& name, E& out) {
    // The match is exact, so "box" fails, and out is written only on success.
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == name) {
            out = static_cast<E>(i);
            return true;
        }
    }
    return false;
}

}  // namespace

bool ParseMaterial(const std::string& name, Material& out) {
    return ParseName(kMaterialNames, name, out);
}

bool ParsePrimitiveMesh(const std::string& name, PrimitiveMesh& out) {
    return ParseName(kMeshNames, name, out);
}

BS_COMPONENT_NAMED(MeshRenderer, "MeshRenderer", [](TypeBuilder<MeshRenderer>& t) {
    t.Field("color", &MeshRenderer::color)
        .Field("lit", &MeshRenderer::lit)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Custom(
            "material",
            [](const Value& v, MeshRenderer& r, std::string& err) {
                // The value's type is tested before AsString, and a failed parse leaves the
                // material as it was.
                if (v.IsString() && ParseMaterial(v.AsString(), r.material)) return true;
                err = "material must be one of None, Wood, Brick, Stone, Steel, Grass, Sand, Concrete, Water";
                return false;
            })
        .Custom("mesh", [](const Value& v, MeshRenderer& r, std::string& err) {
            if (v.IsString() && ParsePrimitiveMesh(v.AsString(), r.mesh)) return true;
            err = "mesh must be one of Box, Sphere, Capsule, Cylinder, Plane, Cone, Grid";
            return false;
        });
});

BS_COMPONENT_NAMED(DirectionalLight, "DirectionalLight", [](TypeBuilder<DirectionalLight>& t) {
    t.Field("color", &DirectionalLight::color)
        .Field("intensity", &DirectionalLight::intensity)
        .Field("ambient", &DirectionalLight::ambient)
        .Field("fogDensity", &DirectionalLight::fogDensity)
        .Field("shadows", &DirectionalLight::shadows);
});

}  // namespace bs::render
