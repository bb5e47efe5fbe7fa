/*
 * Registers the shop fields by name, so that a template's data can replace the defaults set in the
 * class.
 */
#include "building/ItemDetails.h"

#include "platform/engine/ComponentRegistry.h"

BS_COMPONENT(ItemDetails, [](bs::TypeBuilder<ItemDetails>& t) {
    t.Field("price", &ItemDetails::price)
        .Field("minimumLevel", &ItemDetails::minimumLevel)
        .Field("itemID", &ItemDetails::itemID)
        .Field("category", &ItemDetails::category)
        .Field("order", &ItemDetails::order);
});
