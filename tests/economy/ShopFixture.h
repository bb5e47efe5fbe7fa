#pragma once
// The shop panel template on its own, opened as the main menu opens it, with
// the local advertising layer and the one AdsManager of a run.

#include <string>

#include "EconomyFixture.h"
#include "economy/AdsManager.h"
#include "economy/ItemDetails.h"
#include "frontend/ShopManager.h"
#include "platform/ads/AdsSettings.h"
#include "platform/ads/LocalAdService.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

class ShopTest : public EconomyTest {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    // fill: how the advertising layer answers ("always", "never" or a 0/1 sequence).
    void StartShop(const std::string& fill = "always") {
        bs::ads::FillPlan::Parse(fill, bs::ads::Settings(ctx).fill);
        ads = bs::ads::CreateLocalAdService(ctx);
        ctx.Instantiate("AdsManager");
        ctx.Instantiate("EconomyHUD");
        root = ctx.Instantiate("Shop");
        ASSERT_NE(root, nullptr);
        root->Find("ShopPanel")->SetActive(true);
        ctx.RunFor(0.1, kDt);
        shop = ShopManager::GetShopManager(ctx);
        ASSERT_NE(shop, nullptr);
    }
    std::string Label() {
        bs::Transform* label = shop->buyButton->transform().Child(1);
        return label->Object().GetComponent<bs::Text>()->text;
    }
    void Press() {
        shop->buyButton->Click();
        ctx.Frame(kDt);
    }
    std::string Shown() {
        const ItemDetails* item = shop->selectedItem.Get();
        return item ? item->itemID : "";
    }
    // Previews that stay after this frame, over the three spawn points.
    int Previews() {
        ctx.Frame(kDt);
        int n = 0;
        for (const char* point : {"Stage/CharacterSpawn", "Stage/GunSpawn", "Stage/PropSpawn"})
            n += root->Find(point)->transform().ChildCount();
        return n;
    }
    bool InterstitialUp() {
        bs::GameObject* overlay = ads->Overlay();
        return overlay && !overlay->IsDestroying();
    }
    void CloseInterstitial() {
        ctx.RunFor(bs::ads::Settings(ctx).interstitialSeconds + 0.1, kDt);
        ads->CloseButton()->Click();
        ctx.Frame(kDt);
    }

    bs::ads::LocalAdService* ads = nullptr;
    bs::GameObject* root = nullptr;
    ShopManager* shop = nullptr;
};
