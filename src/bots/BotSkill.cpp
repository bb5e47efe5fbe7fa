/*
 * Holds the fixed table of habits behind the skill levels and hands out one row, by level number
 * or by a weighted draw.
 */
#include "bots/BotSkill.h"

#include <algorithm>

#include "platform/engine/Random.h"

BotSkill BotSkill::Level(int level) {
    //                 level    reaction tap    aim   slip   flee  memory shots
    static const BotSkill kLevels[] = {{kNovice, 1.6f, 0.45f, 3.0f, 0.45f, 0.55f, 0.4f, 2},
                                       {kAverage, 0.8f, 0.25f, 2.0f, 0.10f, 1.0f, 0.75f, 3},
                                       {kExpert, 0.3f, 0.12f, 1.0f, 0.0f, 1.0f, 1.0f, 3}};
    // The level is the row index, so the rows must stay in level order; a level of 7 is clamped to
    // the expert row.
    return kLevels[std::clamp(level, kNovice, kExpert)];
}

BotSkill BotSkill::Draw(bs::Random& random) {
    const int roll = random.Range(0, 10);
    return Level(roll < 3 ? kNovice : roll < 7 ? kAverage : kExpert);
}

std::string BotSkill::Name() const {
    return level == kNovice ? "novice" : level == kExpert ? "expert" : "average";
}
