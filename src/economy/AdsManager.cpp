/*
 * Connects the game to the advertising service for the length of a run. OnStart sets the service
 * up and only then marks the manager initialized; before that Service() gives null and the show
 * methods put nothing on screen. A reward button records what to pay in rewardCode and asks for a
 * video. The service later reports back through Receiver: the finish notification pays out through
 * RewardSpawner, and the close notification asks for the next video.
 */
#include "economy/AdsManager.h"

#include "economy/RewardSpawner.h"
#include "platform/ads/AdService.h"
#include "platform/ads/AdsSettings.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"

using bs::ads::AdFormat;

BS_COMPONENT(AdsManager, [](bs::TypeBuilder<AdsManager>& t) {
    t.Method("HideBanner", &AdsManager::HideBanner)
        .Method("ShowInterstitial", static_cast<void (AdsManager::*)()>(&AdsManager::ShowInterstitial))
        .Method("ShowRewarded", &AdsManager::ShowRewarded)
        .Method("Reward1Coin", &AdsManager::Reward1Coin)
        .Method("Reward1Gem", &AdsManager::Reward1Gem);
});

namespace {

// Passes the service's notifications on for as long as the manager exists.
class Receiver : public bs::ads::RewardedVideoListener {
public:
    explicit Receiver(AdsManager* manager) : manager_(manager) {}
    void OnRewardedVideoFinished(double amount, const std::string& name) override {
        if (AdsManager* m = manager_.Get()) m->OnRewardedVideoFinished(amount, name);
    }
    void OnRewardedVideoClosed(bool finished) override {
        if (AdsManager* m = manager_.Get()) m->OnRewardedVideoClosed(finished);
    }

private:
    // A handle and not a bare pointer: the service shares ownership of this listener and can keep
    // it after the manager is gone, when Get() gives null and the notification is dropped.
    bs::Ref<AdsManager> manager_;
};

}  // namespace

AdsManager* AdsManager::GetAdsManager(bs::Context& ctx) {
    // A duplicate that OnCreate has marked for destruction can still be found here, so it is
    // skipped.
    for (AdsManager* m : ctx.FindObjectsOfType<AdsManager>())
        if (!m->IsDestroying()) return m;
    return nullptr;
}

void AdsManager::OnCreate() {
    for (AdsManager* other : Ctx().FindObjectsOfType<AdsManager>(true)) {
        if (other == this || other->IsDestroying()) continue;
        // The one from an earlier scene carries on; this copy goes.
        Ctx().Destroy(&object());
        return;
    }
}

// Every method that uses the service after start-up goes through this gate, so a failed OnStart
// needs no further handling.
bs::ads::AdService* AdsManager::Service() const {
    return initialized_ ? bs::ads::AdService::Of(Ctx()) : nullptr;
}

void AdsManager::OnStart() {
    NorrinBehaviour::OnStart();
    bs::Context& ctx = Ctx();
    object().SetSurvivesLoads(true);
    bs::ads::AdService* service = bs::ads::AdService::Of(ctx);
    if (!service) {
        ctx.log().Info("no advertising service in this client; advertising is off");
        return;
    }
    const bs::ads::AdsSettings& settings = bs::ads::Settings(ctx);
    service->DisableLocationPermissionCheck();
    // Videos are asked for one at a time, by this manager: after start-up and after each show.
    service->SetAutoCache(AdFormat::RewardedVideo, false);
    // Returning here leaves initialized_ false, which turns the later requests into no-ops.
    if (!service->Initialize(settings.applicationKey,
                             {AdFormat::Interstitial, AdFormat::Banner, AdFormat::RewardedVideo}))
        return;  // the service has said why, once
    service->SetTesting(settings.testMode);
    service->SetRewardedVideoListener(std::make_shared<Receiver>(this));
    initialized_ = true;
    // With auto-caching off, the first video has to be requested here. The listener is already in
    // place by now, so no notification is missed.
    service->Cache(AdFormat::RewardedVideo);
}

bool AdsManager::ShowBanner() {
    auto* s = Service();
    return s && s->IsLoaded(AdFormat::Banner) && s->Show(AdFormat::Banner, bs::ads::BannerPosition::Top);
}

void AdsManager::HideBanner() {
    if (auto* s = Service()) s->HideBanner();
}

void AdsManager::ShowInterstitial() {
    auto* s = Service();
    if (!s || !s->IsLoaded(AdFormat::Interstitial)) return;
    if (s->Show(AdFormat::Interstitial)) Ctx().log().Info("Showing Ads");
}

void AdsManager::ShowInterstitial(int minTimesCounter) {
    ++timesTriedToShowInterstitial;
    auto* s = Service();
    // With minTimesCounter 3, requests one and two stop here and the third may show. If nothing is
    // loaded at the third, the count stays at 3 and the fourth may show instead.
    if (!s || !s->IsLoaded(AdFormat::Interstitial) || timesTriedToShowInterstitial < minTimesCounter) return;
    // A show that fails keeps the count, so the very next request tries again.
    if (!s->Show(AdFormat::Interstitial)) return;
    Ctx().log().Info("Showing Ads");
    timesTriedToShowInterstitial = 0;
}

void AdsManager::ShowRewarded() {
    if (auto* s = Service(); s && s->IsLoaded(AdFormat::RewardedVideo)) s->Show(AdFormat::RewardedVideo);
}

bool AdsManager::IsRewardedLoaded() const {
    auto* s = Service();
    return s && s->IsLoaded(AdFormat::RewardedVideo);
}

void AdsManager::Reward1Coin() {
    // Set before the video is asked for, because the payout reads it only when the video finishes.
    rewardCode = REWARD_COIN;
    ShowRewarded();
}

void AdsManager::Reward1Gem() {
    rewardCode = REWARD_GEM;
    ShowRewarded();
}

// The service's own amount and name are ignored; rewardCode alone decides between one coin and one
// gem.
void AdsManager::OnRewardedVideoFinished(double /*amount*/, const std::string& /*name*/) {
    bs::Context& ctx = Ctx();
    const glm::vec3 middle = RewardSpawner::ScreenMiddle(ctx);
    if (rewardCode == REWARD_COIN)
        RewardSpawner::N_SpawnCoinsAt(ctx, middle, 1);
    else if (rewardCode == REWARD_GEM)
        RewardSpawner::N_SpawnGemsAt(ctx, middle, 1);
}

void AdsManager::OnRewardedVideoClosed(bool /*finished*/) {
    // Without this nothing would ever ask for the next video.
    if (auto* s = Service()) s->Cache(AdFormat::RewardedVideo);
}
