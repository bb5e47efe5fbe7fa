#pragma once
// The loading icon: a 64 x 64 preview of one model, chosen at random, circling about its place.

#include <string>
#include <vector>

#include "platform/engine/Component.h"

class Loading : public bs::Component {
public:
    static constexpr int kIconSize = 64;

    std::vector<std::string> icons = {"SA_Wep_RevolverA"};
    std::string choosedIcon;

    void OnStart() override;
};
