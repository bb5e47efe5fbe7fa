#pragma once
// Draws a primitive mesh in one flat colour at its object's transform.
// Colours with an alpha below 1 are drawn see-through (water).
//
// Unit sizes: Box 1 x 1 x 1; Sphere diameter 1; Capsule and Cylinder
// diameter 1, height 2; Plane 10 x 10 facing up; Cone base diameter 1,
// height 1; Grid 10 x 10 facing up like Plane, in many small cells, for
// surfaces whose vertices move (water). All are centred on the object.

#include <string>

#include <glm/vec4.hpp>

#include "platform/engine/Component.h"

namespace bs::render {

enum class PrimitiveMesh { Box, Sphere, Capsule, Cylinder, Plane, Cone, Grid };
constexpr int kPrimitiveMeshCount = 7;

// "Box", "Sphere", ...; false for any other name.
bool ParsePrimitiveMesh(const std::string& name, PrimitiveMesh& out);

// What a surface is made of: None is the plain colour; the others lay a texture of that kind
// over the colour, at one repeat per two units of the object's own size. Water is a surface of
// its own: waves that move with the game's clock (the vertices of a Grid rise and fall), ripples,
// the sky's reflection and the sun's glint from above; seen from below it stays see-through, so
// whoever is under it still sees the sky or a roof through it. A see-through Water mesh is drawn
// from both sides.
// Stripes: broad diagonal bands of light and dark, the colour-blind-safe mark of a hazard.
enum class Material { None, Wood, Brick, Stone, Steel, Grass, Sand, Concrete, Water, Stripes };
constexpr int kMaterialCount = 10;

// "None", "Wood", ...; false for any other name.
bool ParseMaterial(const std::string& name, Material& out);

class MeshRenderer : public Component {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
    bool lit = true;  // false: the flat colour regardless of the light
    Material material = Material::None;
    bool castShadows = true;  // lit, opaque meshes only

    bool Transparent() const { return color.a < 0.999f; }
};

// The sun: lights every lit mesh along its object's forward direction.
class DirectionalLight : public Component {
public:
    glm::vec4 color{1.0f, 0.97f, 0.9f, 1.0f};
    float intensity = 1.0f;
    glm::vec4 ambient{0.42f, 0.45f, 0.52f, 1.0f};
    float fogDensity = 0.0045f;  // distance fog towards the horizon, per world unit; 0: none
    bool shadows = true;         // lit meshes cast shadows and receive them
};

}  // namespace bs::render
