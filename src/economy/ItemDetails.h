#pragma once
// Shop data of an item template (a character, a weapon or a block): every
// template that carries one is an item for sale.

#include <string>

#include "platform/engine/Component.h"

namespace bs {
struct ObjectDesc;
}

class ItemDetails : public bs::Component {
public:
    int price = 100;  // coins; 0 is free
    int minimumLevel = 1;
    // The ownership key in the profile; for blocks it is the template name.
    std::string itemID = "[ID_HERE]";
    std::string category = "Player";  // "Player", "Weapon" or "Prop"
    int order = 0;                    // position of a block in the block list

    // The item data of a template, read without creating it; false when it carries none.
    static bool Read(const bs::ObjectDesc& desc, ItemDetails& out);
};
