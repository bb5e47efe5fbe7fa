#pragma once
// A disaster's display title, taken from the disaster class itself, so that the menu names each
// disaster exactly as the match announces it.

#include <string>

#include "platform/engine/Component.h"

class DisasterTitleText : public bs::Component {
public:
    std::string disaster;  // class name, e.g. "DAcidRain"

    void OnStart() override;
};
