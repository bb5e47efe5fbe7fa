#pragma once
// The menu's choice of how well the companion bots of "Play with bots" play: all novices, all
// average players, all experts, or a mix (each bot drawn, three novices, four average players
// and three experts in ten). It sits on a drop-down list and keeps the choice in the profile,
// where the program reads it whenever it sends bots into a room.

#include <array>

#include "platform/engine/Component.h"

namespace bs {
class Context;
}

class BotSkillChoice : public bs::Component {
public:
    static constexpr const char* PROPERTY_BOTS_SKILL = "property_bots_skill";
    static constexpr int kMix = -1;
    // The list's options, in order: a mix, then the levels of BotSkill from novice up.
    static constexpr std::array<const char*, 4> kOptions = {"Bots: mixed", "Bots: novice", "Bots: average",
                                                            "Bots: expert"};

    // The chosen level (BotSkill::kNovice..kExpert), or kMix; kMix when nothing valid is stored.
    static int Stored(bs::Context& ctx);
    static void Store(bs::Context& ctx, int level);

    void OnStart() override;
};
