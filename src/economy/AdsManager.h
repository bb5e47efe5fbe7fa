#pragma once
// The one component that talks to the advertising service: the banner,
// interstitials at death and after a purchase, and rewarded videos that pay
// one coin or one gem. One instance lives for the whole run: it survives scene
// loads, and a copy in a later scene steps aside for it.

#include <cstdint>
#include <memory>
#include <string>

#include "core/NorrinBehaviour.h"

namespace bs {
class Context;
}
namespace bs::ads {
class AdService;
}

class AdsManager : public NorrinBehaviour {
public:
    static constexpr uint8_t REWARD_COIN = 1;
    static constexpr uint8_t REWARD_GEM = 11;

    // Interstitial requests since the last one shown, for ShowInterstitial(int).
    int timesTriedToShowInterstitial = 0;
    // What the next finished video pays; only the reward buttons change it.
    uint8_t rewardCode = REWARD_COIN;

    static AdsManager* GetAdsManager(bs::Context& ctx);

    void OnCreate() override;
    void OnStart() override;

    // True when a banner is on screen afterwards.
    bool ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    // Shows one only from the minTimesCounter-th request on (requests with none loaded count too).
    void ShowInterstitial(int minTimesCounter);
    void ShowRewarded();
    void Reward1Coin();
    void Reward1Gem();
    // Whether a reward button would show a video now.
    bool IsRewardedLoaded() const;

    // Rewarded-video notifications of the service.
    void OnRewardedVideoFinished(double amount, const std::string& name);
    void OnRewardedVideoClosed(bool finished);

private:
    bs::ads::AdService* Service() const;

    bool initialized_ = false;
};
