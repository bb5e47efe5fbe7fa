#pragma once
// The three reward operations of the networked base: after two seconds, one icon per unit flies from
// pos to the matching heads-up counter, and each arriving icon credits one unit to the profile.
// Local only: nothing is sent over the network.

#include <glm/vec3.hpp>

namespace bs {
class Context;
}

class RewardSpawner {
public:
    // Multi-tags by which the rewards find the heads-up display (the first object carrying each).
    static constexpr const char* TAG_COIN_ICON = "CoinIcon";
    static constexpr const char* TAG_COIN_TEXT = "CoinText";
    static constexpr const char* TAG_GEM_ICON = "GemIcon";
    static constexpr const char* TAG_GEM_TEXT = "GemText";
    static constexpr const char* TAG_XP_ICON = "XPIcon";
    static constexpr const char* TAG_XP_TEXT = "XPText";
    static constexpr const char* TAG_MAIN_CANVAS = "MainCanvas";

    static void N_SpawnCoinsAt(bs::Context& ctx, const glm::vec3& pos, int amount);
    static void N_SpawnGemsAt(bs::Context& ctx, const glm::vec3& pos, int amount);
    static void N_SpawnXPAt(bs::Context& ctx, const glm::vec3& pos, int amount);

    // Where callers start the icons: (width / 2, height / 2, 0) of the screen, integer halves.
    static glm::vec3 ScreenMiddle(bs::Context& ctx);
};
