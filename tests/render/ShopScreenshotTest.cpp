// The shop as a player sees it: the shop camera's preview inside the panel.

#include <filesystem>
#include <string>

#include "RenderFixture.h"
#include "economy/ItemDetails.h"
#include "frontend/ShopInfoPanel.h"
#include "frontend/ShopManager.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RawImage.h"

namespace {

int Area(const bs::Rect& r) {
    return static_cast<int>(r.size.x * r.size.y);
}

// The game's own templates, drawn at a phone's size.
class ShopScreenshot : public RenderTest {
protected:
    static constexpr int kW = 960, kH = 540;
    static int CountDifferingIn(const bs::Texture& image, const bs::Rect& r, glm::vec4 from) {
        return CountDiffering(image, r.min, r.Max(), from);
    }
    // Relative luminance of a colour, its channels taken as they are stored.
    static float Luminance(glm::vec4 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
    // How much brighter than the backdrop the pixels inside r, outside the rectangle left out, that are
    // not backdrop are on the mean, as a ratio of relative luminances.
    static float Brighter(const bs::Texture& image, const bs::Rect& r, const bs::Rect& leftOut,
                          glm::vec4 backdrop) {
        double sum = 0;
        int n = 0;
        for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.Max().y); ++y)
            for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.Max().x); ++x) {
                const glm::vec4 c = At(image, {x + 0.5f, y + 0.5f});
                if (leftOut.Contains({x + 0.5f, y + 0.5f}) || glm::length(c - backdrop) < 0.02f) continue;
                sum += Luminance(c);
                ++n;
            }
        const float item = n ? static_cast<float>(sum / n) : Luminance(backdrop);
        const float back = Luminance(backdrop);
        return (item + 0.05f) / (back + 0.05f);
    }
    bs::Context game{bs::ContextOptions{"shop-shot", BRICKSTORM_ASSETS, 1}};
};

}  // namespace

TEST_F(ShopScreenshot, TheShopShowsItsCameraPreviewAndALockedBlocksPadlock) {
    bs::Context& ctx = game;
    ASSERT_NE(DrawOffscreen(ctx, kW, kH), nullptr) << "offscreen drawing needs EGL";
    bs::GameObject* root = ctx.Instantiate("Shop");  // no profile: a level-1 player with no coins
    ASSERT_NE(root, nullptr);
    bs::GameObject* panel = root->Find("ShopPanel");
    panel->SetActive(true);
    ctx.RunFor(0.2);
    ShopManager* shop = ShopManager::GetShopManager(ctx);
    ASSERT_NE(shop, nullptr);
    bs::GameObject* preview = panel->Find("Preview");
    const bs::Rect previewRect = preview->GetComponent<bs::UIRect>()->ScreenRect();
    const glm::vec4 backdrop = root->Find("Stage/ShopCamera")->GetComponent<bs::Camera>()->backgroundColor;
    const std::string dir = std::filesystem::temp_directory_path().string();

    shop->SetCategory("Player");
    ctx.Frame(1.0f / 60.0f);
    bs::Texture image;
    ASSERT_TRUE(bs::render::RenderToImage(ctx, kW, kH, image));
    bs::render::SaveScreenshot(ctx, dir + "/brickstorm-shop-character.png", kW, kH);
    ASSERT_NE(preview->GetComponent<bs::RawImage>()->texture, nullptr)
        << "the shop camera drew into the panel";
    const int character = CountDifferingIn(image, previewRect, backdrop);
    EXPECT_GT(character, Area(previewRect) / 20) << "the character stands in the preview";
    EXPECT_LT(character, Area(previewRect) / 2) << "on the shop camera's own background";
    EXPECT_FALSE(shop->padlock->ActiveSelf());

    shop->SetCategory("Prop");
    shop->NextProp();
    shop->NextProp();
    ASSERT_GT(shop->selectedItem->minimumLevel, 1);
    ctx.RunFor(0.1);
    ASSERT_TRUE(bs::render::RenderToImage(ctx, kW, kH, image));
    bs::render::SaveScreenshot(ctx, dir + "/brickstorm-shop-locked-block.png", kW, kH);
    ASSERT_TRUE(shop->padlock->ActiveInHierarchy());
    const bs::Rect lockRect = shop->padlock->Find("Icon")->GetComponent<bs::UIRect>()->ScreenRect();
    // The lock is drawn over the block: its pixels are neither the backdrop nor the block alone.
    const glm::vec4 lockCentre = At(image, lockRect.Center());
    EXPECT_GT(glm::length(lockCentre - backdrop), 0.1f);
    EXPECT_GT(CountDifferingIn(image, previewRect, backdrop), Area(previewRect) / 20) << "the block is shown";
    EXPECT_TRUE(shop->infoPanel->object().ActiveInHierarchy());

    // Every weapon, black metal as most guns are, is lit brighter than the panel's dark backdrop.
    shop->SetCategory("Weapon");
    for (size_t i = 0; i < shop->availableGuns.size(); ++i, shop->NextProp()) {
        SCOPED_TRACE(shop->selectedItem->itemID);
        ctx.RunFor(0.1);
        ASSERT_TRUE(bs::render::RenderToImage(ctx, kW, kH, image));
        bs::render::SaveScreenshot(ctx, dir + "/brickstorm-shop-" + shop->selectedItem->itemID + ".png", kW,
                                   kH);
        const bs::Rect lock = shop->padlock->GetComponent<bs::UIRect>()->ScreenRect();
        EXPECT_GT(Brighter(image, previewRect, lock, backdrop), 1.2f);
    }

    // With the panel closed the shop camera draws nothing at all, not even onto the screen.
    panel->SetActive(false);
    ctx.Frame(1.0f / 60.0f);
    ASSERT_TRUE(bs::render::RenderToImage(ctx, kW, kH, image));
    EXPECT_EQ(CountDifferingIn(image, bs::Rect{{0, 0}, {kW, kH}}, glm::vec4(0, 0, 0, 1)), 0);
}
