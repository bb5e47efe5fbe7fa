#pragma once
// Shows the gem balance, every frame.

#include "economy/ProfileCounterText.h"

class GemsText : public ProfileCounterText {
protected:
    std::string Shown() override;
};
