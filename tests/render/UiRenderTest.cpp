/*
 * Puts interface elements on a canvas, draws them and checks pixels inside and outside the
 * rectangles they should cover. Positions are written in canvas units with the origin at the
 * bottom left, and Px turns them into pixels for sampling as well as for touches. Properties set
 * on an element show in the next Render(), while touches and destroyed objects need a ctx.Frame
 * first. The fixture makes one camera and one canvas for each test.
 */
#include "RenderFixture.h"

#include "platform/ui/Bar.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RawImage.h"

namespace {

class UiRenderTest : public RenderTest {
protected:
    // The camera clears the picture to kBackground, the colour that the tests count against. The
    // base class is built before this body runs, so its ctx can already hold both objects.
    UiRenderTest() {
        MakeCamera();
        canvas = MakeCanvas();
    }
    // Canvas units to pixels: the image is half the reference resolution.
    static glm::vec2 Px(glm::vec2 canvasUnits) { return canvasUnits * 0.5f; }
    bs::GameObject* canvas = nullptr;
};

}  // namespace

TEST_F(UiRenderTest, TextIsDrawnInsideItsRectangleAndNowhereElse) {
    // The two cases use opposite corners, so text that ignores its alignment fails at least one of
    // them.
    struct Case {
        bs::TextAnchor alignment;
        glm::vec2 inkLo, inkHi;  // the part of the rectangle that holds the words, canvas units
    };
    // The rectangle is centred at (640, 600) and measures 600 by 160, so it spans x 340 to 940 and
    // y 520 to 680. Each ink area is half its width and the 60 units next to its upper or lower
    // edge.
    const Case cases[] = {{bs::TextAnchor::UpperLeft, {340, 620}, {640, 680}},
                          {bs::TextAnchor::LowerRight, {640, 520}, {940, 580}}};
    for (const Case& c : cases) {
        bs::GameObject* o = Element(canvas, {640, 600}, {600, 160});
        auto* t = o->AddComponent<bs::Text>();
        t->text = "Stage: 3";
        t->fontSize = 40;
        t->color = {1, 1, 1, 1};
        t->alignment = c.alignment;
        bs::Texture image = Render();
        EXPECT_GT(CountDiffering(image, Px(c.inkLo), Px(c.inkHi), kBackground), 100);
        // Equal counts for the whole image and for the rectangle mean that no pixel outside it
        // changed.
        EXPECT_EQ(CountDiffering(image, {0, 0}, {kW, kH}, kBackground),
                  CountDiffering(image, Px({340, 520}), Px({940, 680}), kBackground))
            << "ink only inside the rectangle";
        // The text must be gone before the next case, or its ink would be counted there too. The
        // frame carries the destruction out.
        ctx.Destroy(o);
        ctx.Frame(kDt);
    }
}

TEST_F(UiRenderTest, AnImageCoversItsRectangleWithItsSpriteOrColour) {
    auto* img = Element(canvas, {200, 200}, {100, 100})->AddComponent<bs::Image>();
    img->color = {0, 1, 0, 1};
    bs::Texture image = Render();
    EXPECT_TRUE(Near(At(image, Px({200, 200})), {0, 1, 0, 1}));
    // The image reaches up to y = 250, so this point lies 10 units above its edge.
    EXPECT_TRUE(Near(At(image, Px({200, 260})), kBackground));

    ASSERT_TRUE(img->SetSprite("Icons/coin"));
    // White leaves the sprite's own colours as they are, where the green from before would tint
    // them.
    img->color = {1, 1, 1, 1};
    image = Render();
    glm::vec4 gold = At(image, Px({200, 200}));
    EXPECT_GT(gold.r, 0.8f);
    EXPECT_LT(gold.b, 0.6f);
    // The rectangle starts at (150, 150), so this point is 2 units inside it and tests the
    // sprite's transparency, not the edge of the element.
    EXPECT_TRUE(Near(At(image, Px({152, 152})), kBackground)) << "the coin's transparent corner";
}

TEST_F(UiRenderTest, ABarFillsThePartOfItsValue) {
    auto* bar = Element(canvas, {640, 100}, {400, 40})->AddComponent<bs::Bar>();
    bar->fillColor = {1, 0, 0, 1};
    bar->backgroundColor = {0, 0, 1, 1};
    // The bar spans x 440 to 840. A value of 25 out of 100 fills 100 of its 400 units, up to x =
    // 540, so 460 is filled and 700 is not.
    bar->SetValue(25, 100);
    bs::Texture image = Render();
    EXPECT_TRUE(Near(At(image, Px({460, 100})), bar->fillColor));
    EXPECT_TRUE(Near(At(image, Px({700, 100})), bar->backgroundColor));
}

TEST_F(UiRenderTest, AHiddenOnReleaseJoystickShowsOnlyWhileHeld) {
    bs::GameObject* o = Element(canvas, {200, 200}, {200, 200});
    auto* stick = o->AddComponent<bs::Joystick>();
    stick->hideOnRelease = true;
    // One colour for both parts, so the sample at the centre does not depend on whether the handle
    // or the background is on top there.
    stick->backgroundColor = stick->handleColor = {1, 1, 1, 1};
    EXPECT_EQ(CountDiffering(Render(), {0, 0}, {kW, kH}, kBackground), 0);
    ctx.input().TouchDown(0, Px({200, 200}));
    ctx.Frame(kDt);
    EXPECT_TRUE(Near(At(Render(), Px({200, 200})), {1, 1, 1, 1}));
}

TEST_F(UiRenderTest, APressedButtonIsDarkerAndADisabledOneFainter) {
    bs::GameObject* o = Element(canvas, {300, 300}, {200, 80});
    o->AddComponent<bs::Image>()->color = {1, 1, 1, 1};
    auto* button = o->AddComponent<bs::Button>();
    float normal = At(Render(), Px({300, 300})).r;
    ctx.input().TouchDown(0, Px({300, 300}));
    ctx.Frame(kDt);
    float pressed = At(Render(), Px({300, 300})).r;
    // The touch has to end, and a frame has to pass, before the disabled state is measured.
    // Otherwise the darker pressed look could pass for it.
    ctx.input().TouchUp(0, Px({300, 300}));
    ctx.Frame(kDt);
    button->interactable = false;
    float disabled = At(Render(), Px({300, 300})).r;
    EXPECT_LT(pressed, normal - 0.1f);
    // Fainter is measured as a drop in red: a white button that lets the background through loses
    // brightness.
    EXPECT_LT(disabled, normal - 0.1f);
}

TEST_F(UiRenderTest, InputFieldsAndDropdownsShowTheirText) {
    auto* field = Element(canvas, {640, 500}, {400, 60})->AddComponent<bs::InputField>();
    field->textColor = {1, 1, 1, 1};
    field->text = "Nickname";
    auto* drop = Element(canvas, {640, 300}, {400, 60})->AddComponent<bs::Dropdown>();
    drop->textColor = {1, 1, 1, 1};
    drop->options = {"Classic", "Ultra"};
    bs::Texture image = Render();
    EXPECT_GT(CountDiffering(image, Px({440, 470}), Px({840, 530}), kBackground), 50);
    EXPECT_GT(CountDiffering(image, Px({440, 270}), Px({840, 330}), kBackground), 50);
    // The dropdown reaches down to y = 270. The samples at 250 and 190 are 60 units apart, the
    // dropdown's own height, so they fall into the first row, which is the selected one, and the
    // second.
    drop->Show();
    image = Render();
    // The open list lies below, one row per option.
    EXPECT_TRUE(Near(At(image, Px({460, 250})), drop->selectedColor));
    EXPECT_TRUE(Near(At(image, Px({460, 190})), drop->listColor));
}

TEST_F(UiRenderTest, ALaterCanvasIsDrawnOverAnEarlierOne) {
    Element(canvas, {640, 360}, {200, 200})->AddComponent<bs::Image>()->color = {1, 0, 0, 1};
    bs::GameObject* top = ctx.CreateObject("Top");
    top->AddComponent<bs::Canvas>()->sortingOrder = 1;
    // The blue square spans x 590 to 690 and the red one 540 to 740. The centre therefore shows
    // which canvas wins, and x = 560 shows that the lower one is still drawn.
    Element(top, {640, 360}, {100, 100})->AddComponent<bs::RawImage>()->color = {0, 0, 1, 1};
    bs::Texture image = Render();
    EXPECT_TRUE(Near(At(image, Px({640, 360})), {0, 0, 1, 1}));
    EXPECT_TRUE(Near(At(image, Px({560, 360})), {1, 0, 0, 1}));
}
