#pragma once
// Shows the coin balance, every frame.

#include "economy/ProfileCounterText.h"

class CurrencyText : public ProfileCounterText {
protected:
    std::string Shown() override;
};
