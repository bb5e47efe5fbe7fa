#pragma once
// The prop hunt's controller as the heads-up display's mode switch reaches it:
// modes/MPropHunter implements it, so the core starts a hunt without a mode header.

class HuntCountdown {
public:
    // Starts the countdown to the next hunt.
    virtual void StartCountdown() = 0;

    virtual ~HuntCountdown() = default;
};
