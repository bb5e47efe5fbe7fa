#pragma once
// The menu's reward buttons: they reach the one AdsManager of the run, which
// lives on an object of its own, and are pressable only while a video is ready.

#include "platform/engine/Component.h"

class AdsButtons : public bs::Component {
public:
    void OnFrame() override;

    void Reward1Coin();
    void Reward1Gem();
    void ShowBanner();
    void HideBanner();
};
