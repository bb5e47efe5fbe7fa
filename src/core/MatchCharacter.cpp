/*
 * Keeps the reference to the local player's character in one slot per context.
 */
#include "core/MatchCharacter.h"

#include "platform/engine/Context.h"

namespace {
struct LocalCharacter {
    bs::Ref<MatchCharacter> current;
};
}  // namespace

bs::Ref<MatchCharacter>& MatchCharacter::Local(bs::Context& ctx) {
    return ctx.Global<LocalCharacter>().current;
}
