#pragma once
// Shows how often the player has survived one disaster (on the text of its second child).

#include <string>

#include "platform/engine/Component.h"

class DisasterCount : public bs::Component {
public:
    std::string disaster = "DAcidRain";  // class name of the disaster counted

    void OnStart() override;
};
