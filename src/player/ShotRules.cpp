#include "player/ShotRules.h"

#include <algorithm>
#include <map>

#include "platform/engine/Context.h"
#include "platform/engine/Resources.h"
#include "player/Weapon.h"

namespace {

struct NoReferences : bs::RefResolver {
    bs::GameObject* Resolve(const std::string&) override { return nullptr; }
};

// Every weapon template's damage with the fastest rate of the weapons dealing it, read once
// from the templates that carry a Weapon; and what each attacker has fired lately.
struct ShotTable {
    bool read = false;
    std::map<int, double> rateByDamage;
    struct Budget {
        double shots = 0;  // what is left of one second's worth
        double at = 0;     // game time of the last refill
    };
    std::map<int, Budget> byAttacker;
};

void ReadWeapons(bs::Context& ctx, ShotTable& table) {
    table.read = true;
    NoReferences none;
    for (const std::string& name : ctx.resources().TemplateNames()) {
        std::string error;
        const bs::ObjectDesc* desc = ctx.resources().Template(name, error);
        if (!desc) continue;  // a broken template is reported where it is used
        for (const bs::ComponentDesc& c : desc->components) {
            if (!c.type || c.type->name != "Weapon") continue;
            Weapon weapon;
            for (const auto& [field, set] : c.setters) set(weapon, none, error);
            const double rate =
                weapon.canHold ? ShotRules::kHoldShotsPerSecond : ShotRules::kPressShotsPerSecond;
            double& best = table.rateByDamage[weapon.bulletDamage];
            best = std::max(best, rate);
        }
    }
}

ShotTable& Table(bs::Context& ctx) {
    ShotTable& table = ctx.Global<ShotTable>();
    if (!table.read) ReadWeapons(ctx, table);
    return table;
}

}  // namespace

double ShotRules::RateOf(bs::Context& ctx, int damage) {
    const ShotTable& table = Table(ctx);
    auto it = table.rateByDamage.find(damage);
    return it == table.rateByDamage.end() ? 0.0 : it->second;
}

std::optional<std::string> ShotRules::Refusal(bs::Context& ctx, int attacker, int damage) {
    const double rate = RateOf(ctx, damage);
    if (rate <= 0) return "no weapon deals " + std::to_string(damage) + " damage";
    const double now = ctx.time().Now();
    ShotTable::Budget& budget =
        Table(ctx).byAttacker.try_emplace(attacker, ShotTable::Budget{rate, now}).first->second;
    // One second's worth at most: shots that arrive together after a network hiccup still count.
    budget.shots = std::min(rate, budget.shots + (now - budget.at) * rate);
    budget.at = now;
    if (budget.shots < 1.0) return "faster than any weapon dealing " + std::to_string(damage) + " fires";
    budget.shots -= 1.0;
    return std::nullopt;
}
