/*
 * Plays the advertising service inside the client. A request is only a flag on the slot of its
 * format; BeginFrame answers it from the fill plan, and Show then uses what was loaded. A
 * full-screen advertisement is counted down by BeginFrame until FinishRewarded or CloseOverlay
 * removes it, after which AfterShow may request the next one. The banner has its own handle and no
 * clock. Initialize has to succeed before Cache accepts anything, and all times are unscaled, so a
 * paused game does not stop them.
 */
#include "platform/ads/LocalAdService.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/AdOverlay.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace bs::ads {

namespace {
constexpr double kRetrySeconds = 1.0;
}

AdService* AdService::Of(Context& ctx) {
    return ctx.GetSystem<AdService>();
}

// The fill plan is copied here, so later changes to it in the settings have no effect, while the
// durations are read anew for each overlay.
LocalAdService::LocalAdService(Context& ctx) : ctx_(ctx), fill_(Settings(ctx).fill) {}

LocalAdService::~LocalAdService() = default;

void LocalAdService::SetAutoCache(AdFormat format, bool on) {
    slots_[Index(format)].autoCache = on;
}

bool LocalAdService::Initialize(const std::string& applicationKey, const std::vector<AdFormat>& formats) {
    if (!IsValidApplicationKey(applicationKey)) {
        // The key itself stays out of the log.
        ctx_.log().Warn("advertising is off: the application key setting is not 48 hexadecimal characters");
        return false;
    }
    initialized_ = true;
    for (AdFormat f : formats) {
        Slot& slot = slots_[Index(f)];
        slot.enabled = true;
        // SetAutoCache only stores its flag, which starts as true, so it must be called before
        // this point to decide whether a first load is requested.
        if (slot.autoCache) slot.requested = true;
    }
    return true;
}

void LocalAdService::SetRewardedVideoListener(std::shared_ptr<RewardedVideoListener> listener) {
    listener_ = std::move(listener);
}

void LocalAdService::Cache(AdFormat format) {
    Slot& slot = slots_[Index(format)];
    // A loaded slot takes no new request: answering one would use up a step of the sequence and
    // could turn the loaded advertisement into a failed one.
    if (!initialized_ || !slot.enabled || slot.loaded) return;
    slot.requested = true;
}

bool LocalAdService::IsLoaded(AdFormat format) const {
    return slots_[Index(format)].loaded;
}

bool LocalAdService::NextFill(Slot& slot) {
    switch (fill_.kind) {
        case FillPlan::Kind::Always:
            return true;
        case FillPlan::Kind::Never:
            return false;
        case FillPlan::Kind::Sequence:
            break;
    }
    // Each slot walks the shared sequence at its own position: with "01" every format fails its
    // first request and loads on its second.
    if (slot.fillPosition >= fill_.sequence.size()) return false;
    return fill_.sequence[slot.fillPosition++] == '1';
}

void LocalAdService::Answer(AdFormat format) {
    Slot& slot = slots_[Index(format)];
    // Cleared before the listener is told, so a Cache call made from the failure callback survives
    // and is answered in the next frame.
    slot.requested = false;
    slot.loaded = NextFill(slot);
    // Only a failed automatic load gets a retry time; -1 means none is pending. Every answer
    // overwrites it, so a plan that never fills fails again about once a second.
    slot.retryAt = !slot.loaded && slot.autoCache ? ctx_.time().UnscaledNow() + kRetrySeconds : -1;
    if (format != AdFormat::RewardedVideo || !listener_) return;
    if (slot.loaded)
        listener_->OnRewardedVideoLoaded();
    else
        listener_->OnRewardedVideoFailedToLoad();
}

void LocalAdService::BeginFrame() {
    const double now = ctx_.time().UnscaledNow();
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::Banner, AdFormat::RewardedVideo}) {
        Slot& slot = slots_[Index(f)];
        if (slot.retryAt >= 0 && now >= slot.retryAt) slot.requested = true;
        if (slot.requested) Answer(f);
    }
    if (overlay_.Missing()) return;
    // Only a video ends by itself. An interstitial at zero goes on to RefreshCountdown, which
    // brings out its close button and waits for the player.
    if (SecondsLeft() <= 0 && overlayFormat_ == AdFormat::RewardedVideo) {
        FinishRewarded();
        return;
    }
    RefreshCountdown();
}

bool LocalAdService::Show(AdFormat format, BannerPosition position) {
    Slot& slot = slots_[Index(format)];
    // A banner may appear beside a full-screen advertisement, but two of those never overlap.
    const bool busy = format != AdFormat::Banner && overlay_.Get();
    if (!slot.loaded || busy) {
        // The listener hears of a failed show only when a loaded video was blocked by another
        // overlay; with nothing loaded, the false result is the whole answer.
        if (format == AdFormat::RewardedVideo && listener_ && slot.loaded)
            listener_->OnRewardedVideoShowFailed();
        return false;
    }
    ++shown_[Index(format)];
    // The banner's slot stays loaded, so it can be shown again after HideBanner. One already on
    // screen stays where it is, even if the other position is asked for.
    if (format == AdFormat::Banner) {
        if (banner_.Missing())
            banner_ = Ref<GameObject>(BuildBanner(ctx_, position == BannerPosition::Top, testing_));
        return true;
    }
    slot.loaded = false;
    OpenOverlay(format);
    if (format == AdFormat::RewardedVideo && listener_) listener_->OnRewardedVideoShown();
    return true;
}

void LocalAdService::HideBanner() {
    if (GameObject* b = banner_.Get()) ctx_.Destroy(b);
    banner_.Reset();
}

void LocalAdService::OpenOverlay(AdFormat format) {
    const bool rewarded = format == AdFormat::RewardedVideo;
    const char* label = testing_ ? (rewarded ? "Test rewarded video" : "Test advertisement")
                                 : (rewarded ? "Rewarded video" : "Advertisement");
    OverlayParts parts = BuildOverlay(ctx_, label, rewarded);
    overlayFormat_ = format;
    overlay_ = Ref<GameObject>(parts.root);
    close_ = Ref<Button>(parts.close);
    countdown_ = Ref<Text>(parts.countdown);
    progress_ = Ref<Image>(parts.progress);
    const AdsSettings& settings = Settings(ctx_);
    // A negative setting counts as zero: a video then pays at the next BeginFrame, and an
    // interstitial can be closed at once.
    overlaySeconds_ = std::max(0.0f, rewarded ? settings.rewardedSeconds : settings.interstitialSeconds);
    overlayEnd_ = ctx_.time().UnscaledNow() + overlaySeconds_;
    parts.close->onClick.AddListener([this] { CloseOverlay(); });
    // Run now and not a frame later, so an interstitial never appears with a usable close button.
    RefreshCountdown();
}

double LocalAdService::SecondsLeft() const {
    // Zero means either no overlay or one that has run out, which is why BeginFrame tests for the
    // overlay first.
    if (overlay_.Missing()) return 0;
    return std::max(0.0, overlayEnd_ - ctx_.time().UnscaledNow());
}

void LocalAdService::RefreshCountdown() {
    const double left = SecondsLeft();
    // Rounded up, so 4.2 seconds left reads as 5 and the text disappears only at zero. The bar
    // uses the exact value: with 6 of 15 seconds left it stands at 0.6.
    const int whole = static_cast<int>(std::ceil(left));
    const bool rewarded = overlayFormat_ == AdFormat::RewardedVideo;
    if (Text* t = countdown_.Get())
        t->text = whole > 0 ? std::string(rewarded ? "Reward in " : "Close in ") + std::to_string(whole) : "";
    // An interstitial stays until its countdown is over; a video may be left at any time, unpaid.
    if (Button* b = close_.Get()) {
        b->interactable = rewarded || whole <= 0;
        b->object().SetActive(b->interactable);
    }
    if (Image* p = progress_.Get())
        p->fillAmount = overlaySeconds_ > 0 ? static_cast<float>(1.0 - left / overlaySeconds_) : 1.0f;
}

void LocalAdService::FinishRewarded() {
    // Listener and format are copied and the overlay dropped before the callbacks, because a
    // callback may set another listener or open an interstitial, which changes overlayFormat_.
    // Finished comes before closed.
    std::shared_ptr<RewardedVideoListener> listener = listener_;
    const AdFormat format = overlayFormat_;
    if (GameObject* o = overlay_.Get()) ctx_.Destroy(o);
    overlay_.Reset();
    if (listener) {
        listener->OnRewardedVideoFinished(1.0, "reward");
        listener->OnRewardedVideoClosed(true);
    }
    AfterShow(format);
}

void LocalAdService::CloseOverlay() {
    GameObject* o = overlay_.Get();
    if (!o) return;
    const AdFormat format = overlayFormat_;
    ctx_.Destroy(o);
    overlay_.Reset();
    // Leaving a video early reports only the close, with false, and no reward.
    if (format == AdFormat::RewardedVideo && listener_) listener_->OnRewardedVideoClosed(false);
    AfterShow(format);
}

void LocalAdService::AfterShow(AdFormat format) {
    // The request waits for the next BeginFrame, even when this runs inside one, since the slots
    // have been handled by then.
    if (slots_[Index(format)].autoCache) Cache(format);
}

GameObject* LocalAdService::Overlay() const {
    return overlay_.Get();
}

Button* LocalAdService::CloseButton() const {
    return close_.Get();
}

GameObject* LocalAdService::Banner() const {
    return banner_.Get();
}

LocalAdService* CreateLocalAdService(Context& ctx) {
    // Repeated calls return the same service with its slots and listener intact.
    if (auto* existing = ctx.GetSystem<LocalAdService>()) return existing;
    return ctx.AddSystem<LocalAdService>(ctx);
}

}  // namespace bs::ads
