#pragma once
// The local time of day as a short time string ("14:05"), seconds left out.

#include <string>

#include "platform/engine/Component.h"

class HourText : public bs::Component {
public:
    static std::string GetHours();
};
