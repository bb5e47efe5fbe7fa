#pragma once
// How well a bot plays. Levels differ in how fast it reacts and builds, how
// steady its aim is, and how often it builds less than the disaster needs,
// so that not every bot survives every disaster.

#include <string>

namespace bs {
class Random;
}

struct BotSkill {
    static constexpr int kNovice = 0;
    static constexpr int kAverage = 1;
    static constexpr int kExpert = 2;

    int level = kAverage;
    float reactionSeconds = 0.8f;  // from seeing a dialog to acting on it
    float tapSeconds = 0.25f;      // between two taps of the place button
    float aimDegrees = 2.0f;       // aim error accepted before a tap
    float slipChance = 0.1f;       // per stage: a shelter short of what it needs
    float fleeShare = 1.0f;        // how far towards the far corner it runs from a pull
    float mapMemory = 0.75f;       // share of the map's props it remembers (prop hunt)
    int shotsToClear = 3;          // missed shots before it takes a thing for part of the map

    static BotSkill Level(int level);
    // Novice three times in ten, average four, expert three.
    static BotSkill Draw(bs::Random& random);
    std::string Name() const;
};
