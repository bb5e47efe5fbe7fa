/*
 * Answers lookups by class name from two sources: a constant table that needs no scene, and the
 * components living in a context.
 */
#include "core/DisasterRegistry.h"

#include <array>
#include <string>
#include <utility>

#include "core/DisasterBehaviour.h"
#include "platform/engine/Context.h"

namespace {
// The titles are part of the game's text; they do not depend on who registers the class.
constexpr std::array<std::pair<std::string_view, Disaster>, 10> kDescriptors = {{
    {"DTsunami", {"Tsunami"}},
    {"DAcidRain", {"Acid Rain"}},
    {"DThunderbolts", {"Thunderbolt"}},
    {"DUFOAttack", {"Tractor Beam Attack"}},
    {"DFlood", {"Flood"}},
    {"DBlackhole", {"Black Hole"}},
    {"DBlizzard", {"Blizzard"}},
    {"DTornado", {"Tornado"}},
    {"DMeteor", {""}},
    {"DPlague", {""}},
}};
}  // namespace

// Scans the table row by row; the result points into static data, so it stays valid for the whole
// run and nobody frees it.
const Disaster* DisasterRegistry::Descriptor(std::string_view className) {
    for (const auto& [name, descriptor] : kDescriptors)
        if (name == className) return &descriptor;
    return nullptr;
}

DisasterBehaviour* DisasterRegistry::Find(bs::Context& ctx, std::string_view className) {
    // The cast gives nullptr both for no match and for a component of another type, so one check
    // covers both.
    auto* disaster = dynamic_cast<DisasterBehaviour*>(ctx.FindByClassName(className));
    if (!disaster) ctx.log().Warn("no disaster \"" + std::string(className) + "\" in the scene");
    return disaster;
}
