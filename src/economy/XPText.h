#pragma once
// Shows the experience out of the target of the current level, every frame.

#include "economy/ProfileCounterText.h"

class XPText : public ProfileCounterText {
protected:
    std::string Shown() override;
};
