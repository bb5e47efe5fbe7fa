#pragma once
// What another player's shot may do to the local character: the damage one of the game's
// weapons deals, no faster than that weapon fires. The owner of a hit character checks every
// TakeDamageRpc here, so a forged amount or a machine-gun of calls changes nothing.

#include <optional>
#include <string>

namespace bs {
class Context;
}

class ShotRules {
public:
    // A press weapon fires once per press: faster than any thumb taps.
    static constexpr double kPressShotsPerSecond = 15.0;
    // A hold weapon fires once per frame, at the game's 60 frames a second.
    static constexpr double kHoldShotsPerSecond = 60.0;

    // Why a hit of `damage` from `attacker` does not count now; nothing when it does (and then
    // it is counted against that attacker's rate). Rates are in game time.
    static std::optional<std::string> Refusal(bs::Context& ctx, int attacker, int damage);
    // The most shots a second of some weapon that deals `damage`; 0 when no weapon deals it.
    static double RateOf(bs::Context& ctx, int damage);
};
