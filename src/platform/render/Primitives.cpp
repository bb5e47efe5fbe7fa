#include "platform/render/Primitives.h"

#include <cmath>
#include <limits>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace bs::render {

namespace {

constexpr int kSegments = 24;
// Cells per side of the Grid, smaller towards its middle, where the game is played: fine enough
// there for waves five or more cells long on a map-wide surface, few enough to stay cheap for a
// software renderer, which shades vertices on the CPU.
constexpr int kGridCells = 60;

void Quad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    for (const glm::vec3& p : {a, b, c, d}) m.vertices.push_back({p, n});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

void Box(MeshData& m) {
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float s : {-1.0f, 1.0f}) {
            glm::vec3 n(0.0f);
            n[axis] = s;
            glm::vec3 u(0.0f), v(0.0f);
            u[(axis + 1) % 3] = h;
            v[(axis + 2) % 3] = h;
            glm::vec3 c = n * h;
            Quad(m, c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    }
}

void Grid(MeshData& m) {
    const int n = kGridCells;
    // -5 to 5, with steps 0.4 times the even step in the middle and 2.2 times at the ends.
    auto at = [&](int i) {
        const float t = 2.0f * static_cast<float>(i) / static_cast<float>(n) - 1.0f;
        return 5.0f * (0.4f * t + 0.6f * t * t * t);
    };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) m.vertices.push_back({{at(i), 0.0f, at(j)}, {0, 1, 0}});
    const auto row = static_cast<uint32_t>(n + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(n); ++j)
        for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i) {
            const uint32_t a = j * row + i, b = a + 1, c = a + row, d = c + 1;
            for (uint32_t k : {a, b, d, a, d, c}) m.indices.push_back(k);
        }
}

// A surface of revolution about y: rings of (radius, y, normal radius, normal y).
struct Ring {
    float radius, y, nr, ny;
};
void Lathe(MeshData& m, const std::vector<Ring>& rings) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    for (const Ring& r : rings) {
        for (int s = 0; s <= kSegments; ++s) {
            float a = glm::two_pi<float>() * static_cast<float>(s) / kSegments;
            glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
            glm::vec3 n = glm::normalize(dir * r.nr + glm::vec3(0, r.ny, 0) + glm::vec3(0, 1e-6f, 0));
            m.vertices.push_back({dir * r.radius + glm::vec3(0, r.y, 0), n});
        }
    }
    const uint32_t row = kSegments + 1;
    for (uint32_t i = 0; i + 1 < rings.size(); ++i) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(kSegments); ++s) {
            uint32_t a = base + i * row + s, b = a + 1, c = a + row, d = c + 1;
            for (uint32_t k : {a, c, b, b, c, d}) m.indices.push_back(k);
        }
    }
}

// A flat disc at height y facing up (ny = 1) or down (ny = -1).
void Cap(MeshData& m, float radius, float y, float ny) {
    Lathe(m, {{0.0f, y, 0.0f, ny}, {radius, y, 0.0f, ny}});
}

void Hemisphere(std::vector<Ring>& rings, float centerY, bool top) {
    const int steps = 8;
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / steps;  // 0 at the pole
        float phi = (top ? t : 1.0f - t) * glm::half_pi<float>();
        float nr = std::sin(phi), ny = std::cos(phi) * (top ? 1.0f : -1.0f);
        rings.push_back({0.5f * nr, centerY + 0.5f * ny, nr, ny});
    }
}

void Sphere(MeshData& m, float halfLength) {
    std::vector<Ring> rings;
    Hemisphere(rings, halfLength, true);
    std::vector<Ring> lower;
    Hemisphere(lower, -halfLength, false);
    rings.insert(rings.end(), lower.begin(), lower.end());
    Lathe(m, rings);
}

// Turns every triangle to face along its vertices' normals.
void FixWinding(MeshData& m) {
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const MeshVertex& a = m.vertices[m.indices[i]];
        const MeshVertex& b = m.vertices[m.indices[i + 1]];
        const MeshVertex& c = m.vertices[m.indices[i + 2]];
        glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        // In a left-handed world a counter-clockwise front face has its edge cross product pointing inwards.
        if (glm::dot(face, a.normal + b.normal + c.normal) > 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

}  // namespace

MeshData BuildPrimitive(PrimitiveMesh mesh) {
    MeshData m;
    switch (mesh) {
        case PrimitiveMesh::Box:
            Box(m);
            break;
        case PrimitiveMesh::Sphere:
            Sphere(m, 0.0f);
            break;
        case PrimitiveMesh::Capsule:
            Sphere(m, 0.5f);
            break;
        case PrimitiveMesh::Cylinder:
            Lathe(m, {{0.5f, 1.0f, 1.0f, 0.0f}, {0.5f, -1.0f, 1.0f, 0.0f}});
            Cap(m, 0.5f, 1.0f, 1.0f);
            Cap(m, 0.5f, -1.0f, -1.0f);
            break;
        case PrimitiveMesh::Plane:
            Quad(m, {-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, 1, 0});
            break;
        case PrimitiveMesh::Grid:
            Grid(m);
            break;
        case PrimitiveMesh::Cone: {
            float slope = 0.5f / std::sqrt(1.25f);  // normal of a cone of radius 0.5 and height 1
            Lathe(m, {{0.0f, 0.5f, 1.0f / std::sqrt(1.25f), slope},
                      {0.5f, -0.5f, 1.0f / std::sqrt(1.25f), slope}});
            Cap(m, 0.5f, -0.5f, -1.0f);
            break;
        }
    }
    FixWinding(m);
    return m;
}

void PrimitiveBounds(PrimitiveMesh mesh, glm::vec3& min, glm::vec3& max) {
    switch (mesh) {
        case PrimitiveMesh::Capsule:
        case PrimitiveMesh::Cylinder:
            max = glm::vec3(0.5f, 1.0f, 0.5f);
            break;
        case PrimitiveMesh::Plane:
        case PrimitiveMesh::Grid:
            max = glm::vec3(5.0f, 0.0f, 5.0f);
            break;
        default:
            max = glm::vec3(0.5f);
            break;
    }
    min = -max;
}

void TransformedBounds(PrimitiveMesh mesh, const glm::mat4& m, glm::vec3& min, glm::vec3& max) {
    glm::vec3 lo(0.0f), hi(0.0f);
    PrimitiveBounds(mesh, lo, hi);
    min = glm::vec3(std::numeric_limits<float>::infinity());
    max = glm::vec3(-std::numeric_limits<float>::infinity());
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 local((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                              (corner & 4) ? hi.z : lo.z);
        const glm::vec3 p(m * glm::vec4(local, 1.0f));
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
}

}  // namespace bs::render
