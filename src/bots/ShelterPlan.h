#pragma once
// What a bot builds against a disaster and in which order: block positions on
// the build grid, each with the point to aim at so that the build tool's
// marker lands there, the way a person places blocks one tap at a time.

#include <string>
#include <vector>

#include <glm/vec3.hpp>

enum class Shelter {
    Hut,       // walls on every side and a roof: rain, gusts, bolts, beams
    Tower,     // a pillar to stand on above the water
    Distance,  // run as far as the map allows from the pull
};

// The shelter a good player builds against the disaster of that title (as "Next Disaster" shows it).
Shelter ShelterFor(const std::string& disasterTitle);

struct Placement {
    glm::vec3 block{0.0f};  // centre of the block once placed
    glm::vec3 aim{0.0f};    // the point to aim at
    bool fromAir = false;   // only reachable at the top of a jump
};

struct ShelterPlan {
    static constexpr float kBlock = 2.0f;  // edge of a block and step of the grid

    // A closed hut around a player standing on the ground in the cell centred at `cell`
    // (y = 0): two rings of walls, one block on the north wall and the roof on it.
    // With `roof` false the hut stays open at the top (a weaker player's hut).
    static std::vector<Placement> Hut(const glm::vec3& cell, bool roof = true);
    // Blocks of a pillar under a player, bottom first, from the ground up.
    static std::vector<Placement> Pillar(const glm::vec3& cell, int height);
    // Where the tower disasters' water stops: a pillar of this many blocks keeps the feet dry.
    static int TowerHeight(const std::string& disasterTitle);
};
