#pragma once
// The nickname, the death and survival counters and integer access by any key, in the profile
// store. Properties of the profile are pairs of operations: Name(ctx) reads, Name(ctx, value) writes.

#include <string>

namespace bs {
class Context;
}

class SharedPrefsManager {
public:
    static constexpr const char* PROPERTY_NICKNAME = "property_nickname";
    static constexpr const char* PROPERTY_DEATHS = "property_deaths";
    static constexpr const char* PROPERTY_SURVIVED = "property_survived";
    static constexpr const char* PROPERTY_MAXIMUM_PROPS = "property_max_props";

    // The stored nickname; without one, a random name drawn once per run (nothing is stored).
    static std::string Nickname(bs::Context& ctx);
    // Stores a valid nickname and publishes it on the room service; an invalid one is refused with
    // the "Hey" alert, whose okay button reopens the main menu's nickname dialog.
    static void Nickname(bs::Context& ctx, const std::string& value);
    static bool IsValidNickname(const std::string& nickname);
    static std::string RandomNickname(bs::Context& ctx);
    static bool HasNickname(bs::Context& ctx);
    // Start-up of the profile: publishes the nickname and grants the default block "prop_box1".
    static void Init(bs::Context& ctx);

    static int Deaths(bs::Context& ctx);
    static void Deaths(bs::Context& ctx, int value);
    static int Survived(bs::Context& ctx);
    static void Survived(bs::Context& ctx, int value);
    static int MaxProps(bs::Context& ctx);
    static void MaxProps(bs::Context& ctx, int value);
    // The coin balance of N_LocalPlayer.
    static int Currency(bs::Context& ctx);
    static void Currency(bs::Context& ctx, int value);

    static void SetInt(bs::Context& ctx, const std::string& name, int value);
    static int GetInt(bs::Context& ctx, const std::string& name);
    static void IncreaseInt(bs::Context& ctx, const std::string& name, int amount);
};
