#pragma once
// Shows the player's level, every frame.

#include "economy/ProfileCounterText.h"

class LevelText : public ProfileCounterText {
protected:
    std::string Shown() override;
};
