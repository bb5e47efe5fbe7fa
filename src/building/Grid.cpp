/*
 * Builds a square lattice of points once and snaps queries to it. OnStart lifts the object and
 * sets test, the next OnFrame fills blocks through CreateLine and CreateRow and clears the flag,
 * and GetNearestBlock then searches that list.
 */
#include "building/Grid.h"

#include <glm/geometric.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(Grid, [](bs::TypeBuilder<Grid>& t) {
    t.Field("squareSize", &Grid::squareSize)
        .Field("scale", &Grid::scale)
        .Field("height", &Grid::height)
        .Field("rowOffset", &Grid::rowOffset)
        .Field("lineOffset", &Grid::lineOffset)
        .Listed();
});

Grid* Grid::GetGrid(bs::Context& ctx) {
    return ctx.FindFirstListed<Grid>();
}

void Grid::OnStart() {
    // The lift must come before the lattice is built, because CreateLine takes the points' y from
    // this position.
    transform().Translate(glm::vec3(0.0f, scale, 0.0f));
    test = true;
}

void Grid::OnFrame() {
    if (!test) return;
    CreateLine(squareSize);
    test = false;
}

void Grid::CreateLine(int size) {
    blocks.clear();
    const glm::vec3 p = transform().Position();
    // The object stands at a corner, not the centre: size 3 and scale 2 give x offsets 0, 2 and 4,
    // nine points in all.
    for (int i = 0; i < size; ++i) CreateRow(p.x + scale * static_cast<float>(i), p.y, p.z, size);
}

void Grid::CreateRow(float x, float y, float z, int size) {
    for (int j = 0; j < size; ++j) blocks.emplace_back(x, y, z + scale * static_cast<float>(j));
}

std::optional<glm::vec3> Grid::GetNearestBlock(float x, float y, float z) const {
    if (blocks.empty()) return std::nullopt;
    const glm::vec3 query(x, y, z);
    glm::vec3 nearest = blocks.front();
    float best = glm::distance(nearest, query);
    for (const glm::vec3& p : blocks) {
        const float d = glm::distance(p, query);
        if (d < best) {
            nearest = p;
            best = d;
        }
    }
    return glm::vec3(nearest.x, height, nearest.z);
}
