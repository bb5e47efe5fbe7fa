/*
 * Keeps the rules for coins, gems, experience, level and equipment, with LocalProfile as the
 * storage beneath. Sums are worked out in long long and clamped to the int range. Values that must
 * change together, a level with its remaining points or an item with the coins left, are written
 * in one transaction. Equipment lives in two places, the profile and GameResources::Game; the
 * setters write both, and CopyEquippedIntoGame fills the game's side from the profile.
 */
#include "economy/N_LocalPlayer.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "core/GameResources.h"
#include "economy/LocalProfile.h"
#include "platform/engine/Context.h"

namespace {

// The order is the slot order: entry n is the profile key for slot n of the game's weapon table.
constexpr std::array<const char*, 4> kWeaponKeys = {N_LocalPlayer::KEY_WEAPON0, N_LocalPlayer::KEY_WEAPON1,
                                                    N_LocalPlayer::KEY_WEAPON2, N_LocalPlayer::KEY_WEAPON3};

struct HandState {
    // Optional, so that "not chosen yet" differs from an empty weapon name.
    std::optional<std::string> currentWeapon;
};

// |value| without the overflow of abs(INT_MIN).
int Magnitude(long long value) {
    // The parameter is long long so that negating INT_MIN gives 2147483648, which then clamps to
    // 2147483647.
    return LocalProfile::ClampToInt(value < 0 ? -value : value);
}

}  // namespace

// The first call copies slot 0 of the weapon table; from then on the value is independent of the
// table. Callers get a reference and can assign to it.
std::string& N_LocalPlayer::currentWeapon(bs::Context& ctx) {
    auto& hand = ctx.Global<HandState>().currentWeapon;
    if (!hand) hand = GameResources::Game::WEAPONS(ctx)[0];
    return *hand;
}

int N_LocalPlayer::GetLocalCurrency(bs::Context& ctx) {
    return LocalProfile::GetInt(ctx, KEY_LOCAL_CURRENCY, 0);
}

void N_LocalPlayer::SetLocalCurrency(bs::Context& ctx, int value) {
    LocalProfile::SetInt(ctx, KEY_LOCAL_CURRENCY, value);
}

void N_LocalPlayer::IncreaseCurrency(bs::Context& ctx, int amount) {
    LocalProfile::AddInt(ctx, KEY_LOCAL_CURRENCY, amount);
}

void N_LocalPlayer::DecreaseCurrency(bs::Context& ctx, int amount) {
    // Widened before the minus sign, since negating INT_MIN as an int would overflow.
    LocalProfile::AddInt(ctx, KEY_LOCAL_CURRENCY, -static_cast<long long>(amount));
}

bool N_LocalPlayer::CanBuy(bs::Context& ctx, int value) {
    return GetLocalCurrency(ctx) >= value;
}

int N_LocalPlayer::GetLocalGems(bs::Context& ctx) {
    return LocalProfile::GetInt(ctx, KEY_LOCAL_GEMS, 0);
}

void N_LocalPlayer::SetLocalGems(bs::Context& ctx, int value) {
    LocalProfile::SetInt(ctx, KEY_LOCAL_GEMS, value);
}

void N_LocalPlayer::IncreaseLocalGems(bs::Context& ctx, int amount) {
    LocalProfile::AddInt(ctx, KEY_LOCAL_GEMS, amount);
}

int N_LocalPlayer::GetXP(bs::Context& ctx) {
    return Magnitude(LocalProfile::GetInt(ctx, KEY_XP, 0));
}

void N_LocalPlayer::SetXP(bs::Context& ctx, int value) {
    LocalProfile::SetInt(ctx, KEY_XP, Magnitude(value));
}

void N_LocalPlayer::IncreaseXP(bs::Context& ctx, int amount) {
    SetXP(ctx, LocalProfile::ClampToInt(static_cast<long long>(amount) + GetXP(ctx)));
}

int N_LocalPlayer::GetLevel(bs::Context& ctx) {
    return LocalProfile::GetInt(ctx, KEY_LEVEL, 1);
}

void N_LocalPlayer::SetLevel(bs::Context& ctx, int value) {
    LocalProfile::SetInt(ctx, KEY_LEVEL, value);
}

// The result is at least 1, so a player with no points is never ready for a level-up. The negated
// comparison below also sends a NaN to 1.
int N_LocalPlayer::GetTargetXP(int level) {
    const float target = std::pow(static_cast<float>(level), static_cast<float>(xpConstant));
    // Compared as float before converting: a float beyond the int range has no int value.
    if (!(target >= 1.0f)) return 1;
    // This is 2 to the power 31, which a float holds exactly; INT_MAX has no exact float and would
    // round up to this same value.
    if (target >= 2147483648.0f) return INT_MAX;
    return static_cast<int>(target);
}

int N_LocalPlayer::GetTargetXP(bs::Context& ctx) {
    return GetTargetXP(GetLevel(ctx));
}

bool N_LocalPlayer::IsXPLevelUp(bs::Context& ctx) {
    return GetXP(ctx) >= GetTargetXP(ctx);
}

void N_LocalPlayer::IncreaseLevel(bs::Context& ctx) {
    // The points left over, measured against the old level's target, so it has to be worked out
    // before the level changes. With a target of 100 and 130 points, 30 carry over. It is a
    // surplus only if IsXPLevelUp held beforehand.
    const int rest = Magnitude(static_cast<long long>(GetTargetXP(ctx)) - GetXP(ctx));
    // One transaction: killed in between, a player must not keep the new level and the old points.
    LocalProfile::SetInts(
        ctx,
        {{KEY_LEVEL, LocalProfile::ClampToInt(static_cast<long long>(GetLevel(ctx)) + 1)}, {KEY_XP, rest}});
}

bool N_LocalPlayer::Has(bs::Context& ctx, const std::string& characterID) {
    // An item's ID is itself the profile key of its ownership flag, so an ID must not equal
    // another key such as the coin balance.
    return LocalProfile::GetBool(ctx, characterID, false);
}

void N_LocalPlayer::Unlock(bs::Context& ctx, const std::string& characterID) {
    LocalProfile::SetBool(ctx, characterID, true);
}

bool N_LocalPlayer::Buy(bs::Context& ctx, const std::string& itemID, int price) {
    if (!CanBuy(ctx, price)) return false;
    const int rest = LocalProfile::ClampToInt(static_cast<long long>(GetLocalCurrency(ctx)) - price);
    // False can mean too few coins or a write that failed; in both cases neither the item nor the
    // balance has changed. With 250 coins and a price of 100, the item and a balance of 150 are
    // stored together.
    return LocalProfile::SetValues(ctx, {{itemID, true}, {KEY_LOCAL_CURRENCY, rest}});
}

void N_LocalPlayer::SetCharacter(bs::Context& ctx, const std::string& characterID) {
    if (!Has(ctx, characterID)) {
        ctx.log().Debug("profile: character \"" + characterID + "\" is not owned; the equipped one stays");
        return;
    }
    // Reached only for an owned character, so a refusal leaves both the running game and the
    // profile as they were.
    GameResources::Game::CHARACTER(ctx) = characterID;
    LocalProfile::SetString(ctx, KEY_CHARACTER, characterID);
}

std::string N_LocalPlayer::GetCharacter(bs::Context& ctx) {
    return LocalProfile::GetString(ctx, KEY_CHARACTER, "");
}

void N_LocalPlayer::SetWeapon(bs::Context& ctx, const std::string& weaponID0, const std::string& weaponID1,
                              const std::string& weaponID2, const std::string& weaponID3) {
    currentWeapon(ctx);  // the weapon in hand starts from the table as it was before this first use
    const std::array<const std::string*, 4> ids = {&weaponID0, &weaponID1, &weaponID2, &weaponID3};
    auto& table = GameResources::Game::WEAPONS(ctx);
    for (size_t n = 0; n < ids.size(); ++n) {
        LocalProfile::SetString(ctx, kWeaponKeys[n], *ids[n]);
        // The table is filled even when no profile is open and the write above is refused, so the
        // weapons still work for this run.
        table[n] = *ids[n];
    }
}

void N_LocalPlayer::CopyEquippedIntoGame(bs::Context& ctx) {
    // Going through the setter checks ownership again: a saved character that is not owned does
    // not reach the game.
    SetCharacter(ctx, GetCharacter(ctx));
    // Only the first slot has a default weapon; the others stay empty when unset. SetWeapon also
    // writes these values back, so the default becomes part of the profile.
    SetWeapon(ctx, LocalProfile::GetString(ctx, KEY_WEAPON0, DEFAULT_WEAPON0),
              LocalProfile::GetString(ctx, KEY_WEAPON1, ""), LocalProfile::GetString(ctx, KEY_WEAPON2, ""),
              LocalProfile::GetString(ctx, KEY_WEAPON3, ""));
}
