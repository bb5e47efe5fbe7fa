/*
 * Exercises single widgets without drawing a picture: fading and sprite lookup on images, the icon
 * textures, the fraction of a bar, and widgets built from JSON. The JSON tests share a helper that
 * carries text through parsing to a built object and hands back null with an error message when a
 * stage fails. Most of the rest set a widget up directly and read its state, running the clock
 * only where time matters.
 */
#include "UiFixture.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/engine/Resources.h"
#include "platform/engine/Value.h"
#include "platform/ui/Bar.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "platform/ui/Texture.h"

TEST_F(UiTest, CrossFadeAlphaFadesTheDrawnAlphaOverGameTime) {
    auto* img = Element("Flash", {640, 360}, {100, 100})->AddComponent<bs::Image>();
    img->color = {1, 0, 0, 0.5f};
    // A fade with zero duration takes effect at once, before a frame has run. This gives the next
    // fade a known start at 0.
    img->CrossFadeAlpha(0.0f, 0.0f);
    EXPECT_EQ(img->DrawColor().a, 0.0f);
    img->CrossFadeAlpha(1.0f, 1.0f);
    ctx.RunFor(0.5);
    EXPECT_NEAR(img->FadeAlpha(), 0.5f, 0.02f);
    // The drawn alpha is the colour's alpha times the fade: 0.5 * 0.5 = 0.25 halfway through.
    EXPECT_NEAR(img->DrawColor().a, 0.25f, 0.01f);
    // Brings the total to 1.1 s, past the end of the one-second fade, so the value must be exactly
    // 1 and not merely close.
    ctx.RunFor(0.6);
    EXPECT_EQ(img->FadeAlpha(), 1.0f);
    EXPECT_EQ(img->color.a, 0.5f);  // the colour itself is left alone
}

TEST_F(UiTest, AMissingSpriteLeavesTheImageWithout) {
    auto* img = Element("Icon", {640, 360}, {64, 64})->AddComponent<bs::Image>();
    auto tex = std::make_shared<bs::Texture>(2, 2, glm::vec4(1));
    bs::Textures(ctx).Add("Test/white", tex);
    EXPECT_TRUE(img->SetSprite("Test/white"));
    EXPECT_EQ(img->SpriteTexture(), tex);
    // A failed lookup also drops the sprite set before it, so the old picture does not linger
    // under a new name.
    EXPECT_FALSE(img->SetSprite("DNothing/icon"));
    EXPECT_EQ(img->sprite, "");
    EXPECT_EQ(img->SpriteTexture(), nullptr);
}

TEST_F(UiTest, EveryDisasterIconAndItemSpriteExists) {
    for (const char* name : {"DTsunami/icon", "DFlood/icon", "DAcidRain/icon", "DBlizzard/icon",
                             "DThunderbolts/icon", "DBlackhole/icon", "DUFOAttack/icon", "Icons/coin",
                             "Icons/gem", "Icons/xp", "Icons/padlock", "Icons/block"}) {
        auto tex = bs::Textures(ctx).Find(name);
        // Ends the test at the first missing texture, since the checks below dereference it.
        ASSERT_NE(tex, nullptr) << name;
        EXPECT_GT(tex->width, 0);
        // Not an empty square: some pixels are opaque, the corners are clear.
        EXPECT_GT(tex->Pixel(tex->width / 2, tex->height / 2).a, 0.5f) << name;
        EXPECT_EQ(tex->Pixel(0, 0).a, 0.0f) << name;
    }
}

TEST(Bar, FractionStaysWithinZeroAndOne) {
    struct Case {
        float value, max, fraction;
    };
    // Values beyond the ends are clamped, so 150 of 100 gives 1 and -50 gives 0. A maximum of 0
    // must not be divided by, and NaN needs its own care because comparisons with it are false and
    // a plain clamp can let it through.
    const Case cases[] = {{50, 100, 0.5f},  {0, 100, 0.0f},
                          {150, 100, 1.0f}, {-50, 100, 0.0f},
                          {10, 0, 0.0f},    {std::numeric_limits<float>::quiet_NaN(), 100, 0.0f}};
    for (const auto& c : cases) {
        bs::Bar bar;
        bar.SetValue(c.value, c.max);
        EXPECT_EQ(bar.Fraction(), c.fraction) << c.value << " / " << c.max;
    }
}

namespace {

// Builds one object entry from JSON text as a scene would.
bs::GameObject* BuildFromJson(bs::Context& ctx, const std::string& json, std::string& error) {
    // Text becomes a value, the value a description, and the description an object. A stage runs
    // only if the one before it succeeded, so the error comes from the stage that failed.
    bs::Value v;
    if (!bs::ParseJson(json, v, error)) return nullptr;
    bs::ObjectDesc desc;
    if (!ctx.resources().ParseObject(v, "test.json", "", desc, error)) return nullptr;
    return ctx.resources().Build(desc, nullptr, "test.json", error);
}

}  // namespace

TEST_F(UiTest, WidgetsAreDescribedBySceneData) {
    std::string error;
    bs::GameObject* o = BuildFromJson(ctx, R"({"name": "Clock", "components": [
        {"type": "UIRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": [200, 60]},
        {"type": "Text", "text": "00:10", "fontSize": 40, "alignment": "MiddleCenter", "bold": true,
         "color": [1, 1, 0, 1]}]})",
                                      error);
    // Shows the loader's message on failure and stops before the null object is used.
    ASSERT_NE(o, nullptr) << error;
    auto* t = o->GetComponent<bs::Text>();
    EXPECT_EQ(t->text, "00:10");
    EXPECT_EQ(t->alignment, bs::TextAnchor::MiddleCenter);
    EXPECT_TRUE(t->bold);
    EXPECT_EQ(t->color, glm::vec4(1, 1, 0, 1));
}

TEST_F(UiTest, BadWidgetDataFailsWithTheFieldNamed) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // "Middle" is not accepted as an alignment, and the second case names a texture that cannot be
    // found. The message has to contain the field or the path, so that whoever wrote the data can
    // find the mistake.
    const Case cases[] = {
        {R"({"name": "T", "components": [{"type": "Text", "alignment": "Middle"}]})", "alignment"},
        {R"({"name": "T", "components": [{"type": "RawImage", "texture": "No/such"}]})", "No/such"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a message left by one case cannot satisfy the next.
        std::string error;
        EXPECT_EQ(BuildFromJson(ctx, c.json, error), nullptr) << c.json;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}
