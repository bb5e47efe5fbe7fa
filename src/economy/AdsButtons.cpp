/*
 * Forwards button presses to whichever AdsManager the context finds, looking it up anew on each
 * call, so no pointer is kept across scene loads. The frame step polls that manager to enable the
 * buttons and to put the banner up. Without a manager the calls do nothing and the buttons stay
 * disabled.
 */
#include "economy/AdsButtons.h"

#include "economy/AdsManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"

BS_COMPONENT(AdsButtons, [](bs::TypeBuilder<AdsButtons>& t) {
    t.Field("showBanner", &AdsButtons::showBanner)
        .Method("Reward1Coin", &AdsButtons::Reward1Coin)
        .Method("Reward1Gem", &AdsButtons::Reward1Gem)
        .Method("ShowBanner", &AdsButtons::ShowBanner)
        .Method("HideBanner", &AdsButtons::HideBanner);
});

void AdsButtons::OnFrame() {
    AdsManager* ads = AdsManager::GetAdsManager(Ctx());
    const bool ready = ads && ads->IsRewardedLoaded();
    // Only direct children are visited; a button nested deeper is left as it is.
    for (bs::Transform* child : transform().Children())
        if (auto* button = child->Object().GetComponent<bs::Button>()) button->interactable = ready;
    // The banner loads a moment after start-up: it goes up as soon as there is one.
    if (showBanner && !bannerUp_ && ads) bannerUp_ = ads->ShowBanner();
}

void AdsButtons::OnDisable() {
    // The flag is set by OnFrame alone, so a banner put up through the ShowBanner method is not
    // hidden here.
    if (bannerUp_) HideBanner();
    bannerUp_ = false;
}

void AdsButtons::Reward1Coin() {
    if (AdsManager* ads = AdsManager::GetAdsManager(Ctx())) ads->Reward1Coin();
}

void AdsButtons::Reward1Gem() {
    if (AdsManager* ads = AdsManager::GetAdsManager(Ctx())) ads->Reward1Gem();
}

void AdsButtons::ShowBanner() {
    if (AdsManager* ads = AdsManager::GetAdsManager(Ctx())) ads->ShowBanner();
}

void AdsButtons::HideBanner() {
    if (AdsManager* ads = AdsManager::GetAdsManager(Ctx())) ads->HideBanner();
}
