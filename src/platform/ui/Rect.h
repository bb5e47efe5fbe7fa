#pragma once
// An axis-aligned rectangle: its lower-left corner and its size.

#include <glm/vec2.hpp>

namespace bs {

struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};

    glm::vec2 Max() const { return min + size; }
    glm::vec2 Center() const { return min + size * 0.5f; }
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    // Overlaps the other rectangle or meets it at an edge.
    bool Touches(const Rect& o) const {
        return min.x <= o.Max().x && o.min.x <= Max().x && min.y <= o.Max().y && o.min.y <= Max().y;
    }
};

}  // namespace bs
