#pragma once
// The lattice of points where blocks may stand, plus the working height that
// the build tool sets every frame from the surface the player aims at.

#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/Component.h"

namespace bs {
class Context;
}

class Grid : public bs::Component {
public:
    int squareSize = 5;
    float scale = 1.0f;  // spacing of the points, and the lift on first activation
    std::vector<glm::vec3> blocks;
    float height = 0.0f;
    bool test = false;  // the lattice is built on the next frame step
    int rowOffset = 2;
    int lineOffset = 2;

    static Grid* GetGrid(bs::Context& ctx);

    // The nearest point's x and z with the working height as y; ties keep the
    // earlier point. Nothing before the lattice exists.
    std::optional<glm::vec3> GetNearestBlock(float x, float y, float z) const;
    void SetHeight(float y) { height = y; }
    void CreateLine(int size);
    void CreateRow(float x, float y, float z, int size);

    void OnStart() override;
    void OnFrame() override;
};
