#include "player/ShotRules.h"

#include <algorithm>
#include <map>

#include <glm/geometric.hpp>

#include "platform/engine/Context.h"
#include "platform/engine/Resources.h"
#include "platform/net/NetworkIdentity.h"
#include "player/PlayerSerialization.h"
#include "player/PlayerStatus.h"
#include "player/Weapon.h"
#include "player/WeaponManager.h"

namespace {

struct NoReferences : bs::RefResolver {
    bs::GameObject* Resolve(const std::string&) override { return nullptr; }
};

// Every weapon template's damage, and the fastest rate of the weapons dealing each damage, read
// once from the templates that carry a Weapon; and what each attacker has dealt lately.
struct ShotTable {
    bool read = false;
    std::map<std::string, int> damageByWeapon;
    std::map<int, double> rateByDamage;
    struct Budget {
        double points = 0;  // damage points left of one second's worth
        double at = 0;      // game time of the last refill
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
            table.damageByWeapon[name] = weapon.bulletDamage;
        }
    }
}

ShotTable& Table(bs::Context& ctx) {
    ShotTable& table = ctx.Global<ShotTable>();
    if (!table.read) ReadWeapons(ctx, table);
    return table;
}

// A body's own word on whether it lives: its owner's status here, else the last pose record.
bool Alive(const PlayerStatus& body) {
    if (body.IsOwned()) return !body.isDead;
    const auto* pose = body.object().GetComponent<PlayerSerialization>();
    return pose && !pose->death;
}

glm::vec3 Where(const PlayerStatus& body) {
    const auto* pose = body.object().GetComponent<PlayerSerialization>();
    if (!body.IsOwned() && pose && pose->HasRecord()) return pose->playerPos;  // the copy eases behind
    return body.transform().Position();
}

// Why a hit of `damage` counts from nobody: no weapon of the game deals it. Nothing when one does.
std::optional<std::string> NoWeaponDeals(bs::Context& ctx, int damage) {
    if (ShotRules::RateOf(ctx, damage) > 0 && damage > 0) return std::nullopt;
    return "no weapon deals " + std::to_string(damage) + " damage";
}

}  // namespace

double ShotRules::RateOf(bs::Context& ctx, int damage) {
    const ShotTable& table = Table(ctx);
    auto it = table.rateByDamage.find(damage);
    return it == table.rateByDamage.end() ? 0.0 : it->second;
}

std::optional<int> ShotRules::DamageOf(bs::Context& ctx, const std::string& name) {
    const ShotTable& table = Table(ctx);
    auto it = table.damageByWeapon.find(name);
    if (it == table.damageByWeapon.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> ShotRules::ShooterRefusal(bs::Context& ctx, int attacker, int damage,
                                                     const glm::vec3& victimAt) {
    // The reasons of the body that came closest to shooting, from none to one in reach.
    std::string why = "actor " + std::to_string(attacker) + " has no body in the match";
    int best = 0;
    auto note = [&](int rank, std::string reason) {
        if (rank <= best) return;
        best = rank;
        why = std::move(reason);
    };
    const float reach = WeaponManager::RANGE + kReachSlack;
    for (PlayerStatus* body : ctx.FindListed<PlayerStatus>()) {
        const auto* id = body->object().GetComponent<bs::net::NetworkIdentity>();
        if (!id || id->OwnerActorNr() != attacker) continue;
        if (!Alive(*body)) {
            note(1, "its body is dead");
            continue;
        }
        const std::optional<int> held = DamageOf(ctx, body->heldWeapon);
        if (!held) {
            note(2, "its body holds no weapon");
            continue;
        }
        if (*held != damage) {
            note(3, "its weapon deals " + std::to_string(*held) + " damage, not " + std::to_string(damage));
            continue;
        }
        const float distance = glm::distance(Where(*body), victimAt);
        if (distance > reach) {
            note(4, "it stands " + std::to_string(static_cast<int>(distance)) + " units away, out of reach");
            continue;
        }
        return std::nullopt;
    }
    return why;
}

std::optional<std::string> ShotRules::BudgetRefusal(bs::Context& ctx, int attacker, int damage) {
    if (auto why = NoWeaponDeals(ctx, damage)) return why;
    const double perSecond = RateOf(ctx, damage) * damage;
    const double now = ctx.time().Now();
    ShotTable::Budget& budget =
        Table(ctx).byAttacker.try_emplace(attacker, ShotTable::Budget{perSecond, now}).first->second;
    // One second's worth at most: shots that arrive together after a network hiccup still count.
    // A weapon of fewer points a second also keeps less in store, so switching weapons between
    // hits never adds up to more than the strongest one deals.
    budget.points = std::min(perSecond, budget.points + (now - budget.at) * perSecond);
    budget.at = now;
    if (budget.points < damage) return "more damage a second than any weapon dealing " + std::to_string(damage);
    budget.points -= damage;
    return std::nullopt;
}

std::optional<std::string> ShotRules::Refusal(bs::Context& ctx, int attacker, int damage,
                                              const glm::vec3& victimAt) {
    if (auto why = NoWeaponDeals(ctx, damage)) return why;
    if (auto why = ShooterRefusal(ctx, attacker, damage, victimAt)) return why;
    return BudgetRefusal(ctx, attacker, damage);
}
