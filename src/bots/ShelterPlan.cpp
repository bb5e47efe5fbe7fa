#include "bots/ShelterPlan.h"

#include <array>

Shelter ShelterFor(const std::string& title) {
    if (title.find("Tsunami") != std::string::npos || title.find("Flood") != std::string::npos)
        return Shelter::Tower;
    if (title.find("Black Hole") != std::string::npos) return Shelter::Distance;
    return Shelter::Hut;
}

int ShelterPlan::TowerHeight(const std::string&) {
    // The flood tops out at 6 and the wave at 7: four blocks put the feet at 8.
    return 4;
}

std::vector<Placement> ShelterPlan::Hut(const glm::vec3& cell, bool roof) {
    constexpr float b = kBlock;
    // Corners first: once the sides stand, the diagonal sight line to a corner cell
    // passes the sides' shared edge.
    const std::array<glm::vec3, 8> ring = {glm::vec3(b, 0, b),   glm::vec3(-b, 0, b), glm::vec3(b, 0, -b),
                                           glm::vec3(-b, 0, -b), glm::vec3(0, 0, b),  glm::vec3(b, 0, 0),
                                           glm::vec3(0, 0, -b),  glm::vec3(-b, 0, 0)};
    std::vector<Placement> plan;
    for (const glm::vec3& d : ring) {  // on the ground: aim at the cell's floor
        const glm::vec3 c = cell + d;
        plan.push_back({c + glm::vec3(0, b * 0.5f, 0), c, false});
    }
    for (const glm::vec3& d : ring) {  // second ring: aim at the top of the first
        const glm::vec3 c = cell + d;
        plan.push_back({c + glm::vec3(0, b * 1.5f, 0), c + glm::vec3(0, b, 0), false});
    }
    if (!roof) return plan;
    // A third block on the north wall, reached from a jump, whose inner face holds the roof.
    const glm::vec3 north = cell + glm::vec3(0, 0, b);
    plan.push_back({north + glm::vec3(0, b * 2.5f, 0), north + glm::vec3(0, b * 2, -b * 0.25f), true});
    plan.push_back(
        {cell + glm::vec3(0, b * 2.5f, 0), cell + glm::vec3(0, b * 2.5f, b * 0.5f - 0.05f), false});
    return plan;
}

std::vector<Placement> ShelterPlan::Pillar(const glm::vec3& cell, int height) {
    std::vector<Placement> plan;
    for (int i = 0; i < height; ++i) {
        const float base = kBlock * static_cast<float>(i);
        plan.push_back({cell + glm::vec3(0, base + kBlock * 0.5f, 0), cell + glm::vec3(0, base, 0), true});
    }
    return plan;
}
