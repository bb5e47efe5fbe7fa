/*
 * Registers an item's shop fields and can replay the field setters recorded in a template
 * description onto an ItemDetails the caller supplies.
 */
#include "economy/ItemDetails.h"

#include <string>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Resources.h"

BS_COMPONENT(ItemDetails, [](bs::TypeBuilder<ItemDetails>& t) {
    t.Field("price", &ItemDetails::price)
        .Field("minimumLevel", &ItemDetails::minimumLevel)
        .Field("itemID", &ItemDetails::itemID)
        .Field("category", &ItemDetails::category)
        .Field("order", &ItemDetails::order);
});

namespace {
// Item data refers to no other object; reading it needs none.
class NoObjects : public bs::RefResolver {
public:
    bs::GameObject* Resolve(const std::string&) override { return nullptr; }
};
}  // namespace

bool ItemDetails::Read(const bs::ObjectDesc& desc, ItemDetails& out) {
    for (const bs::ComponentDesc& c : desc.components) {
        // Compares the exact type, so a component of a derived class would not match.
        if (!c.type || c.type->type != typeid(ItemDetails)) continue;
        NoObjects none;
        std::string error;
        // Fields the template does not set keep whatever out held before, so pass a fresh
        // ItemDetails to get the defaults.
        for (const auto& [_, setter] : c.setters) setter(out, none, error);
        return true;
    }
    return false;
}
