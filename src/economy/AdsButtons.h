#pragma once
// The menu's reward buttons: they reach the one AdsManager of the run, which
// lives on an object of its own, and are pressable only while a video is ready.
// With showBanner set, the banner is up while this object is (once one has loaded).

#include "platform/engine/Component.h"

class AdsButtons : public bs::Component {
public:
    bool showBanner = false;

    void OnFrame() override;
    void OnDisable() override;

    void Reward1Coin();
    void Reward1Gem();
    void ShowBanner();
    void HideBanner();

private:
    bool bannerUp_ = false;
};
