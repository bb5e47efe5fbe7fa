#pragma once
// The game's own advertising layer: advertisements are full-screen overlays
// drawn by our renderer (a house advertisement with a countdown and a close
// button) and a banner strip. Requests for advertisements are answered at the
// start of the next frame by the fill plan of the settings: always, never, or
// a fixed sequence, so headless runs and tests decide what is "loaded".
//
// An interstitial can be closed once its countdown has run out; a rewarded
// video pays when its countdown runs out and pays nothing when closed before.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdService.h"
#include "platform/ads/AdsSettings.h"
#include "platform/engine/Handle.h"

namespace bs {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace bs

namespace bs::ads {

class LocalAdService : public AdService {
public:
    explicit LocalAdService(Context& ctx);
    ~LocalAdService() override;

    void DisableLocationPermissionCheck() override {}
    void SetAutoCache(AdFormat format, bool on) override;
    bool Initialize(const std::string& applicationKey, const std::vector<AdFormat>& formats) override;
    bool IsInitialized() const override { return initialized_; }
    void SetTesting(bool on) override { testing_ = on; }
    void SetRewardedVideoListener(std::shared_ptr<RewardedVideoListener> listener) override;
    void Cache(AdFormat format) override;
    bool IsLoaded(AdFormat format) const override;
    bool Show(AdFormat format, BannerPosition position = BannerPosition::Top) override;
    void HideBanner() override;

    // Answers the requests of the last frame and runs the countdown of the overlay on screen.
    void BeginFrame() override;

    // The full-screen advertisement on screen (interstitial or rewarded video), or nullptr.
    GameObject* Overlay() const;
    bs::Button* CloseButton() const;
    GameObject* Banner() const;
    // Seconds until the overlay's countdown ends; 0 without an overlay.
    double SecondsLeft() const;
    int ShownCount(AdFormat format) const { return shown_[Index(format)]; }

private:
    struct Slot {
        bool enabled = false;  // initialised for this format
        bool autoCache = true;
        bool loaded = false;
        bool requested = false;
        double retryAt = -1;  // a failed automatic load tries again then (real time)
        size_t fillPosition = 0;
    };
    static size_t Index(AdFormat f) { return static_cast<size_t>(f); }
    bool NextFill(Slot& slot);
    void Answer(AdFormat format);
    void OpenOverlay(AdFormat format);
    void CloseOverlay();
    void FinishRewarded();
    void RefreshCountdown();
    void AfterShow(AdFormat format);

    Context& ctx_;
    FillPlan fill_;
    bool initialized_ = false;
    bool testing_ = false;
    std::array<Slot, 3> slots_{};
    std::array<int, 3> shown_{};
    std::shared_ptr<RewardedVideoListener> listener_;

    AdFormat overlayFormat_ = AdFormat::Interstitial;
    Ref<GameObject> overlay_;
    Ref<Button> close_;
    Ref<Text> countdown_;
    Ref<Image> progress_;
    double overlayEnd_ = 0;
    double overlaySeconds_ = 0;
    Ref<GameObject> banner_;
};

// Adds the local advertising layer to a client (one per client).
LocalAdService* CreateLocalAdService(Context& ctx);

}  // namespace bs::ads
