/*
 * Stores parameters by name in one map per type, so a float and a bool may share a name without
 * clashing. Reading an unset name gives zero or false and adds no entry.
 */
#include "platform/engine/Animator.h"

#include "platform/engine/ComponentRegistry.h"

namespace bs {

BS_COMPONENT(Animator);

template <class Map>
static auto ValueOr(const Map& m, std::string_view name, typename Map::mapped_type fallback) {
    auto it = m.find(std::string(name));
    return it == m.end() ? fallback : it->second;
}

float Animator::GetFloat(std::string_view name) const { return ValueOr(floats_, name, 0.0f); }
int Animator::GetInteger(std::string_view name) const { return ValueOr(ints_, name, 0); }
bool Animator::GetBool(std::string_view name) const { return ValueOr(bools_, name, false); }
bool Animator::IsTriggerSet(std::string_view name) const { return ValueOr(triggers_, name, false); }

// Clears the flag as it reports it, so only the first reader sees it; setting a trigger twice
// before that still counts once.
bool Animator::ConsumeTrigger(std::string_view name) {
    auto it = triggers_.find(std::string(name));
    if (it == triggers_.end() || !it->second) return false;
    it->second = false;
    return true;
}

}  // namespace bs
