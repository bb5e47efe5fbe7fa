// What lies over what on the screen: the first-person hand under the
// interface, the controls under a dialog's dimming, and texts that stay
// readable over a white screen.

#include "ViewFixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "building/PropSpawner.h"
#include "core/Dialog.h"
#include "core/DisasterManager.h"
#include "economy/XPObserver.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UIRect.h"

namespace {

// A screen rectangle (origin bottom-left) as image rows and columns (origin top-left), inside the image.
struct Box {
    // lo is inside the box and hi just past it, as the loops below use them. A rectangle that lies
    // off the image gives hi at or below lo on some axis, and those loops then visit no pixel.
    glm::ivec2 lo, hi;
};

Box ImageBox(const bs::Rect& r, const bs::Texture& image) {
    const int x0 = std::max(0, static_cast<int>(r.min.x)),
              x1 = std::min(image.width, static_cast<int>(r.min.x + r.size.x));
    // Turning the y axis over swaps the edges: the rectangle's top becomes the first row. With a
    // height of 540, a rectangle from y 20 to y 50 covers rows 490 up to but not including 520.
    const int y0 = std::max(0, image.height - static_cast<int>(r.min.y + r.size.y));
    const int y1 = std::min(image.height, image.height - static_cast<int>(r.min.y));
    return {{x0, y0}, {x1, y1}};
}

// A missing object or rectangle fails the test without ending it and yields an empty rectangle, so
// the loops over several paths go on and report the others too.
bs::Rect RectOf(bs::Context& ctx, const std::string& path) {
    bs::GameObject* o = ctx.Find(path);
    EXPECT_NE(o, nullptr) << path;
    auto* rect = o ? o->GetComponent<bs::UIRect>() : nullptr;
    return rect ? rect->ScreenRect() : bs::Rect{};
}

}  // namespace

// Runs its tests on the gameplay scene once per graphics API given at the end. The helpers turn
// interface rectangles into image boxes and measure brightness, contrast or the pixels the hand
// changes in them.
class HudLayers : public GameplayView {
protected:
    static float MeanLuminance(const bs::Texture& image, const Box& b) {
        double sum = 0;
        int n = 0;
        for (int y = b.lo.y; y < b.hi.y; ++y)
            for (int x = b.lo.x; x < b.hi.x; ++x, ++n) sum += Luminance(image.Pixel(x, y));
        // An empty box has no mean; 0 is returned instead of dividing by zero.
        return n ? static_cast<float>(sum / n) : 0.0f;
    }

    // Brightest over darkest pixel in the box, as a contrast ratio of relative luminances.
    static float Contrast(const bs::Texture& image, const Box& b) {
        // The bounds start the wrong way round so that the first pixel sets both. For an empty box
        // they stay so, and the result of 0.05 / 1.05 is far below the 3.0 the tests ask for,
        // which makes the check fail instead of passing unnoticed.
        float lo = 1, hi = 0;
        for (int y = b.lo.y; y < b.hi.y; ++y)
            for (int x = b.lo.x; x < b.hi.x; ++x) {
                const float l = Luminance(image.Pixel(x, y));
                lo = std::min(lo, l);
                hi = std::max(hi, l);
            }
        // The 0.05 on both sides is the usual term of the contrast ratio; it keeps black from
        // dividing by zero. White on black gives 1.05 / 0.05 = 21, and white next to a luminance
        // of 0.3 gives 3.
        return (hi + 0.05f) / (lo + 0.05f);
    }

    bs::GameObject& Hands() {
        bs::GameObject* hands = PlayerCamera()->object().Find("CAMERA_2");
        EXPECT_NE(hands, nullptr);
        return *hands;
    }
    // Pixels in a screen rectangle that change when the first-person hand is taken away.
    int HandShowsThrough(const bs::Texture& withHands, const bs::Rect& r, const std::string& name) {
        // Expects the hand to be showing, and withHands to have been taken in the present state of
        // the scene, since any other change would be counted as the hand. The hand is switched on
        // again for the caller.
        Hands().SetActive(false);
        const bs::Texture without = Shot(name + "-no-hands");
        Hands().SetActive(true);
        const Box b = ImageBox(r, withHands);
        return Differing(withHands, without, b.lo, b.hi);
    }
    void OpenBuildPanel() {
        PropSpawner* spawner = PropSpawner::GetPropSpawner(*ctx);
        ASSERT_NE(spawner, nullptr);
        spawner->canBuild = true;
        if (!spawner->buildMode) spawner->SwitchBuildingPanel();
        Run(1.5);  // the panel slides in
    }
    void WhiteOut() {
        auto* tint = DisasterManager::GetDisasterManager(*ctx)->screenColorRawImage.Get();
        ASSERT_NE(tint, nullptr);
        tint->color = glm::vec4(0.93f, 0.95f, 1.0f, 0.85f);  // the blizzard's, as every client sets it
    }
};

TEST_P(HudLayers, TheHandStaysUnderTheBuildPanelAndModalLayersDimTheControlsAndTheHand) {
    OpenBuildPanel();
    const bs::Texture open = Shot("build-panel");
    const bs::Rect panel = RectOf(*ctx, "BuildingHUD/Inventory");
    // An empty rectangle would make the zero count below hold without looking at a single pixel,
    // so its size is checked first.
    ASSERT_GT(panel.size.x, 100.0f);
    EXPECT_EQ(HandShowsThrough(open, panel, "build-panel"), 0) << "the gun does not show through the panel";

    const char* const controls[] = {
        "PlayerHUD/FireButton",  "PlayerHUD/JumpButton",  "BuildingHUD/BuildButton", "PlayerHUD/WeaponSlot0",
        "PlayerHUD/WeaponSlot1", "PlayerHUD/WeaponSlot2", "BuildingHUD/Inventory"};
    // Brightness of the controls before a dialog opens, in the order of the array above, so the
    // same index finds the matching value later.
    std::vector<float> bright;
    for (const char* c : controls) bright.push_back(MeanLuminance(open, ImageBox(RectOf(*ctx, c), open)));
    auto expectDimmed = [&](const bs::Texture& image, const char* under) {
        for (size_t i = 0; i < std::size(controls); ++i) {
            const float dimmed = MeanLuminance(image, ImageBox(RectOf(*ctx, controls[i]), image));
            // A control must lose more than a quarter of its mean brightness: one at 0.6 has to
            // fall below 0.45.
            EXPECT_LT(dimmed, bright[i] * 0.75f) << controls[i] << " is dimmed under " << under;
        }
    };

    ASSERT_TRUE(Dialog::ShowAlert(*ctx, "Next Disaster", "Tsunami"));
    Run(1.0);  // it pops in
    const bs::Texture dialog = Shot("dialog");
    expectDimmed(dialog, "a dialog");
    const bs::Rect box = RectOf(*ctx, "Canvas/AlertDialog");
    ASSERT_GT(box.size.x, 100.0f);
    EXPECT_EQ(HandShowsThrough(dialog, box, "dialog"), 0) << "the gun stays under the dialog, edges included";
    // The arm below the dialog is in the picture, dimmed.
    Hands().SetActive(false);
    // Counts the hand in the lower right quarter while the dialog is open. Without this, the zero
    // count inside the dialog would also hold if the hand were not drawn.
    const bs::Texture noHands = Shot("dialog-no-hands");
    Hands().SetActive(true);
    EXPECT_GT(Differing(dialog, noHands, {kW / 2, kH / 2}, {kW, kH}), 1000) << "the hand is still drawn";

    // The alert goes away first, so that the dimming measured next is the level-up dialog's and
    // not left over from this one.
    Dialog::DestroyOpenedDialogs(*ctx);
    XPObserver* xp = ctx->FindObjectOfType<XPObserver>();
    ASSERT_NE(xp, nullptr);
    xp->LevelUp(0);
    Run(1.0);  // its backdrop fades in
    expectDimmed(Shot("level-up"), "the level-up dialog");
}

TEST_P(HudLayers, TheHudTextsStayReadableInTheWhiteOut) {
    WhiteOut();
    Run(0.1);
    const bs::Texture image = Shot("white-out-texts");
    // Confirms that the tint is in effect, without which the contrasts below would say nothing
    // about a white screen. The sample lies 60 rows below the centre, clear of the aiming mark.
    EXPECT_GT(Luminance(image.Pixel(kW / 2, kH / 2 + 60)), 0.8f) << "the screen is white";
    // Texts over the world: the stage, the clock, the information line, the compass letters, the controls.
    for (const char* text : {"Canvas/Stage", "Canvas/TimeText", "Canvas/InformationPanel/Text",
                             "PlayerHUD/Compass/N", "PlayerHUD/Compass/E", "PlayerHUD/Compass/S",
                             "PlayerHUD/Compass/W", "PlayerHUD/JumpButton/Text", "PlayerHUD/FireButton/Text"})
        EXPECT_GT(Contrast(image, ImageBox(RectOf(*ctx, text), image)), 3.0f) << text;

    // The dialog's texts are measured in a new picture under the same tint. Contrast looks at the
    // brightest and darkest pixel of the text's box, so the letters need something of the opposite
    // brightness beside them, whatever their own colour.
    ASSERT_TRUE(Dialog::ShowAlert(*ctx, "Survivors", "Bot 1"));
    Run(1.0);
    const bs::Texture dialog = Shot("white-out-dialog");
    for (const char* text : {"Canvas/AlertDialog/Title", "Canvas/AlertDialog/Message"})
        EXPECT_GT(Contrast(dialog, ImageBox(RectOf(*ctx, text), dialog)), 3.0f) << text;
}

INSTANTIATE_TEST_SUITE_P(Contexts, HudLayers,
                         ::testing::Values(bs::render::GlApi::Desktop, bs::render::GlApi::Gles),
                         [](const auto& info) {
                             // Test names must be unique and made of letters, digits and
                             // underscores, so the two APIs are spelled out instead of using the
                             // parameter's number.
                             return info.param == bs::render::GlApi::Gles ? std::string("Gles30")
                                                                          : std::string("Gl33");
                         });
