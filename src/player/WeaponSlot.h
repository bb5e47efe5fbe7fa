#pragma once
// A heads-up button that equips one weapon of the equipped weapons table.

#include <string>

#include "platform/engine/Component.h"

class WeaponSlot : public bs::Component {
public:
    static constexpr int PREVIEW_SIZE = 64;

    int slotIndex = 0;
    std::string weaponID = "SA_Wep_RevolverA";

    void OnStart() override;

private:
    void Equip();
};
