#include "ContractDisaster.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT_NAMED(ContractDisaster<0>, "DTsunami");
BS_COMPONENT_NAMED(ContractDisaster<1>, "DAcidRain");
BS_COMPONENT_NAMED(ContractDisaster<2>, "DThunderbolts");
BS_COMPONENT_NAMED(ContractDisaster<3>, "DUFOAttack");
BS_COMPONENT_NAMED(ContractDisaster<4>, "DFlood");
BS_COMPONENT_NAMED(ContractDisaster<5>, "DBlackhole");
BS_COMPONENT_NAMED(ContractDisaster<6>, "DBlizzard");

namespace {
template <size_t... I>
void AddAll(bs::GameObject& o, std::index_sequence<I...>) {
    (o.AddComponent<ContractDisaster<I>>(), ...);
}
}  // namespace

void AddContractDisasters(bs::Context& ctx) { AddAll(*ctx.CreateObject("Disasters"), std::make_index_sequence<7>{}); }
