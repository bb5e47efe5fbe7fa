#include "ContractDisaster.h"

#include <utility>

#include "core/DisasterManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

namespace {

// The stand-ins take the pool names only after the game's own classes have
// registered theirs, so that data naming "DFlood" still builds the real flood.
template <size_t... I>
void RegisterUnderPoolNames(std::index_sequence<I...>) {
    static const bool once = [] {
        (bs::ComponentRegistrar<ContractDisaster<I>>(DisasterManager::disasters[I]), ...);
        return true;
    }();
    (void)once;
}

template <size_t I>
void AddIfMissing(bs::Context& ctx, bs::GameObject& holder) {
    if (!ctx.FindByClassName(DisasterManager::disasters[I])) holder.AddComponent<ContractDisaster<I>>();
}

template <size_t... I>
void AddMissing(bs::Context& ctx, std::index_sequence<I...>) {
    bs::GameObject& holder = *ctx.CreateObject("Disasters");
    (AddIfMissing<I>(ctx, holder), ...);
}

}  // namespace

void AddContractDisasters(bs::Context& ctx) {
    constexpr auto pool = std::make_index_sequence<DisasterManager::disasters.size()>{};
    RegisterUnderPoolNames(pool);
    AddMissing(ctx, pool);
}
