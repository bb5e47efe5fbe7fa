#pragma once
// What another player's shot may do to the local character. The owner of a hit character checks
// every TakeDamageRpc here, so a forged amount, a shot from nowhere or a machine-gun of calls
// changes nothing: a hit counts only from a living body of the attacker that holds a weapon
// dealing that damage, within that weapon's reach of the victim, and no faster than the
// attacker's damage budget allows.

#include <optional>
#include <string>

#include <glm/vec3.hpp>

namespace bs {
class Context;
}

class ShotRules {
public:
    // A press weapon fires once per press: faster than any thumb taps.
    static constexpr double kPressShotsPerSecond = 15.0;
    // A hold weapon fires once per frame, at the game's 60 frames a second.
    static constexpr double kHoldShotsPerSecond = 60.0;
    // Added to a weapon's reach: the shot starts at the shooter's eye, and both bodies move
    // while a pose record and the hit travel.
    static constexpr float kReachSlack = 10.0f;

    // Why a hit of `damage` from `attacker` on a character at `victimAt` does not count now;
    // nothing when it does (and then it is counted against that attacker's budget).
    static std::optional<std::string> Refusal(bs::Context& ctx, int attacker, int damage,
                                              const glm::vec3& victimAt);
    // Its two halves. The shooter: a living body of the attacker's, holding a weapon of that
    // damage, in reach of `victimAt`.
    static std::optional<std::string> ShooterRefusal(bs::Context& ctx, int attacker, int damage,
                                                     const glm::vec3& victimAt);
    // The budget: each attacker may deal as many damage points a second as the weapon of this
    // hit deals firing as fast as it can (a second's worth may come at once), however the hits
    // mix damages. Rates are in game time.
    static std::optional<std::string> BudgetRefusal(bs::Context& ctx, int attacker, int damage);

    // The most shots a second of some weapon that deals `damage`; 0 when no weapon deals it.
    static double RateOf(bs::Context& ctx, int damage);
    // The damage of the weapon template `name`; nothing when it is no weapon.
    static std::optional<int> DamageOf(bs::Context& ctx, const std::string& name);
};
