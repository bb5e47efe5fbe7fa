#pragma once
// Geometry of the primitive meshes: positions and normals, triangles facing
// out (counter-clockwise as a viewer outside sees them).

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/render/MeshRenderer.h"

namespace bs::render {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
};

MeshData BuildPrimitive(PrimitiveMesh mesh);
// Local bounds of a primitive mesh (without building it).
void PrimitiveBounds(PrimitiveMesh mesh, glm::vec3& min, glm::vec3& max);
// The box round a primitive mesh's bounds carried by m: the least and the most of its eight
// corners in m's space.
void TransformedBounds(PrimitiveMesh mesh, const glm::mat4& m, glm::vec3& min, glm::vec3& max);

}  // namespace bs::render
