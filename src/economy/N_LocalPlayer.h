#pragma once
// The local player's progress in the profile store: coins, gems, experience and level, owned items,
// the equipped character and weapons. Every read goes to the store; the only copies in memory are
// the weapon in hand and the names copied into the match vocabulary (GameResources::Game).

#include <string>

namespace bs {
class Context;
}

class N_LocalPlayer {
public:
    static constexpr const char* KEY_LOCAL_CURRENCY = "player_local_currency";
    static constexpr const char* KEY_LOCAL_GEMS = "player_local_gems";
    static constexpr const char* KEY_CHARACTER = "player_character";
    static constexpr const char* KEY_WEAPON0 = "player_weapon0";
    static constexpr const char* KEY_WEAPON1 = "player_weapon1";
    static constexpr const char* KEY_WEAPON2 = "player_weapon2";
    static constexpr const char* KEY_WEAPON3 = "player_weapon3";
    static constexpr const char* KEY_LEVEL = "player_level";
    static constexpr const char* KEY_XP = "player_xp";
    // The experience needed to leave a level grows with the level to this power.
    static constexpr int xpConstant = 3;

    // The weapon in the local player's hands; starts as the first equipped weapon.
    static std::string& currentWeapon(bs::Context& ctx);

    static int GetLocalCurrency(bs::Context& ctx);
    static void SetLocalCurrency(bs::Context& ctx, int value);
    static void IncreaseCurrency(bs::Context& ctx, int amount);
    // No lower bound: callers check CanBuy first.
    static void DecreaseCurrency(bs::Context& ctx, int amount);
    static bool CanBuy(bs::Context& ctx, int value);

    static int GetLocalGems(bs::Context& ctx);
    static void SetLocalGems(bs::Context& ctx, int value);
    static void IncreaseLocalGems(bs::Context& ctx, int amount);

    // Experience is kept as its absolute value.
    static int GetXP(bs::Context& ctx);
    static void SetXP(bs::Context& ctx, int value);
    static void IncreaseXP(bs::Context& ctx, int amount);
    static int GetLevel(bs::Context& ctx);
    static void SetLevel(bs::Context& ctx, int value);
    // level^xpConstant in single precision, truncated and kept within 1 .. INT_MAX.
    static int GetTargetXP(int level);
    static int GetTargetXP(bs::Context& ctx);
    static bool IsXPLevelUp(bs::Context& ctx);
    // One level up; the experience above the old target carries over.
    static void IncreaseLevel(bs::Context& ctx);

    // Ownership of a shop item (character, weapon or prop) under its own id.
    static bool Has(bs::Context& ctx, const std::string& characterID);
    static void Unlock(bs::Context& ctx, const std::string& characterID);
    // Ownership and the price change together, in one store transaction: a failed write or a
    // killed process leaves neither. False when the coins do not suffice or the write failed.
    static bool Buy(bs::Context& ctx, const std::string& itemID, int price);
    // Equips an owned character; an unowned one changes nothing.
    static void SetCharacter(bs::Context& ctx, const std::string& characterID);
    static std::string GetCharacter(bs::Context& ctx);
    static void SetWeapon(bs::Context& ctx, const std::string& weaponID0, const std::string& weaponID1,
                          const std::string& weaponID2, const std::string& weaponID3);
    // The stored character (when owned) and weapons into the match vocabulary, as the shop does on
    // every visit of the menu and the profile's start-up does for a client that skips the menu.
    static void CopyEquippedIntoGame(bs::Context& ctx);
    static constexpr const char* DEFAULT_WEAPON0 = "SA_Wep_RevolverA";
};
