#pragma once
// The advertising service as the game sees it: initialise with the
// application key, ask whether a format is loaded, show it, hide the banner,
// and hear how a rewarded video went. The local layer (LocalAdService) draws
// its advertisements itself; a phone's advertising library can stand in its
// place behind the same calls.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/System.h"

namespace bs {
class Context;
}

namespace bs::ads {

enum class AdFormat { Interstitial = 0, Banner = 1, RewardedVideo = 2 };
enum class BannerPosition { Top, Bottom };

// What the service tells about rewarded videos; every notification arrives on the main thread.
class RewardedVideoListener {
public:
    virtual ~RewardedVideoListener() = default;
    virtual void OnRewardedVideoLoaded() {}
    virtual void OnRewardedVideoFailedToLoad() {}
    virtual void OnRewardedVideoShown() {}
    virtual void OnRewardedVideoShowFailed() {}
    virtual void OnRewardedVideoClicked() {}
    virtual void OnRewardedVideoExpired() {}
    // Watched to the end: the reward is due.
    virtual void OnRewardedVideoFinished(double /*amount*/, const std::string& /*name*/) {}
    // Gone from the screen, watched to the end or not.
    virtual void OnRewardedVideoClosed(bool /*finished*/) {}
};

class AdService : public System {
public:
    // The client's advertising service, or nullptr when it has none.
    static AdService* Of(Context& ctx);

    virtual void DisableLocationPermissionCheck() = 0;
    // Automatic loading of the next advertisement of a format after start-up and after each show.
    virtual void SetAutoCache(AdFormat format, bool on) = 0;
    // False (and nothing will ever load) when the key is refused.
    virtual bool Initialize(const std::string& applicationKey, const std::vector<AdFormat>& formats) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void SetTesting(bool on) = 0;
    virtual void SetRewardedVideoListener(std::shared_ptr<RewardedVideoListener> listener) = 0;
    // Asks for the next advertisement of a format; it may or may not load.
    virtual void Cache(AdFormat format) = 0;
    virtual bool IsLoaded(AdFormat format) const = 0;
    // False when nothing of that format is loaded or another advertisement is on screen.
    virtual bool Show(AdFormat format, BannerPosition position = BannerPosition::Top) = 0;
    virtual void HideBanner() = 0;
};

}  // namespace bs::ads
