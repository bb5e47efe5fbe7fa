/*
 * Checks how an element's anchors, pivot, position and size turn into pixels on the screen. A
 * table of cases drives one parameterised test, which sets the screen size, fills in a fresh
 * element under the canvas and compares its rectangle. The tests after it cover nesting, moving
 * the transform, margins and hit testing after a turn. They build on a fixture whose canvas
 * measures 1280 by 720 units, so at that screen size one unit is one pixel.
 */
#include "UiFixture.h"

#include <ostream>

#include "platform/ui/Canvas.h"

using bs::Rect;
using bs::UIRect;

namespace {

struct LayoutCase {
    const char* what;
    glm::ivec2 screen;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected;  // on screen, pixels
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.what;
}

// Compares with a tolerance of a thousandth of a pixel, because scaling and pivot arithmetic in
// floats need not give whole numbers.
void ExpectRect(const Rect& got, const Rect& want, const char* what) {
    EXPECT_NEAR(got.min.x, want.min.x, 1e-3) << what;
    EXPECT_NEAR(got.min.y, want.min.y, 1e-3) << what;
    EXPECT_NEAR(got.size.x, want.size.x, 1e-3) << what;
    EXPECT_NEAR(got.size.y, want.size.y, 1e-3) << what;
}

}  // namespace

// UiTest supplies the context and canvas, and WithParamInterface adds GetParam().
class UIRectLayout : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(UIRectLayout, PlacesItsRectangleInTheCanvas) {
    const LayoutCase& c = GetParam();
    ctx.screen().width = c.screen.x;
    ctx.screen().height = c.screen.y;
    auto* r = ctx.CreateObject("E", canvas)->AddComponent<UIRect>();
    r->anchorMin = c.anchorMin;
    r->anchorMax = c.anchorMax;
    r->pivot = c.pivot;
    r->anchoredPosition = c.anchoredPosition;
    r->sizeDelta = c.sizeDelta;
    // No frame runs and Sync() is not called after the fields are written, so the rectangle has to
    // follow from their current values.
    ExpectRect(r->ScreenRect(), c.expected, c.what);
}

// The size is the anchor span plus sizeDelta, and the pivot point sits at the anchors plus
// anchoredPosition. In "stretched with margins" the width is 1280 - 40 = 1240 and the left edge
// 640 - 620 = 20. In "top strip" the pivot is on the top edge, so the bottom is 720 - 80 = 640.
INSTANTIATE_TEST_SUITE_P(
    Cases, UIRectLayout,
    ::testing::Values(
        LayoutCase{"centred",
                   {1280, 720},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 0},
                   {200, 100},
                   {{540, 310}, {200, 100}}},
        LayoutCase{"lower-left corner, pivot at its corner",
                   {1280, 720},
                   {0, 0},
                   {0, 0},
                   {0, 0},
                   {10, 20},
                   {50, 40},
                   {{10, 20}, {50, 40}}},
        LayoutCase{"top-right corner, pivot top-right",
                   {1280, 720},
                   {1, 1},
                   {1, 1},
                   {1, 1},
                   {-10, -10},
                   {100, 50},
                   {{1170, 660}, {100, 50}}},
        LayoutCase{"stretched with margins",
                   {1280, 720},
                   {0, 0},
                   {1, 1},
                   {0.5f, 0.5f},
                   {0, 0},
                   {-40, -20},
                   {{20, 10}, {1240, 700}}},
        LayoutCase{
            "top strip", {1280, 720}, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {{0, 640}, {1280, 80}}},
        // Twice the reference resolution: every canvas unit is two pixels.
        LayoutCase{
            "scaled screen", {2560, 1440}, {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 40}, {{20, 40}, {100, 80}}},
        LayoutCase{"stretch on a scaled screen",
                   {2560, 1440},
                   {0, 0},
                   {1, 0},
                   {0.5f, 0},
                   {0, 0},
                   {0, 100},
                   {{0, 0}, {2560, 200}}}));

TEST_F(UiTest, ChildRectanglesLayOutInTheirParents) {
    // The panel covers x 440 to 840 and y 260 to 460. The child is 400 - 20 = 380 wide and centred
    // on x 640, so it starts at 450 and rests on the panel's lower edge at 260.
    bs::GameObject* panel = Element("Panel", {640, 360}, {400, 200});
    auto* child = ctx.CreateObject("Child", panel)->AddComponent<UIRect>();
    child->anchorMin = {0, 0};
    child->anchorMax = {1, 0};
    child->pivot = {0.5f, 0};
    child->sizeDelta = {-20, 30};
    ExpectRect(child->ScreenRect(), Rect{{450, 260}, {380, 30}}, "bottom strip of the panel");
}

TEST_F(UiTest, MovingTheTransformMovesTheAnchoredPositionAndSurvivesAResize) {
    auto* r = ctx.CreateObject("E", canvas)->AddComponent<UIRect>();
    r->anchorMin = r->anchorMax = {1, 0};  // lower-right corner
    r->sizeDelta = {100, 100};
    EXPECT_EQ(r->ScreenCenter(), glm::vec2(1280, 0));
    r->transform().SetPosition({1180, 100, 0});  // as a slide would
    // Sync() takes the moved transform back into anchoredPosition: 1180 - 1280 = -100 across and
    // 100 - 0 = 100 up from the anchor.
    r->Sync();
    EXPECT_EQ(r->anchoredPosition, glm::vec2(-100, 100));
    ctx.screen().width = 1000;
    ctx.screen().height = 720;  // the canvas scale changes: keep the check in canvas units
    float k = r->object().Parent()->GetComponent<bs::Canvas>()->ScaleFactor();
    glm::vec2 c = r->ScreenCenter();
    // The offset of 100 units is kept from the new right edge, so in pixels it becomes 100 times
    // the scale.
    EXPECT_NEAR(c.x, 1000 - 100 * k, 1e-3);
    EXPECT_NEAR(c.y, 100 * k, 1e-3);
}

TEST_F(UiTest, OffsetsSetTheMarginsToTheAnchors) {
    auto* r = ctx.CreateObject("E", canvas)->AddComponent<UIRect>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    // Offsets run from an anchor to the matching corner, so a margin inside the upper right is
    // negative. The far corner lands at 1280 - 30 = 1250 and 720 - 40 = 680, which leaves 1240 by
    // 660.
    r->SetOffsetMin({10, 20});
    r->SetOffsetMax({-30, -40});
    EXPECT_EQ(r->OffsetMin(), glm::vec2(10, 20));
    EXPECT_EQ(r->OffsetMax(), glm::vec2(-30, -40));
    ExpectRect(r->ScreenRect(), Rect{{10, 20}, {1240, 660}}, "margins");
}

TEST_F(UiTest, RotatedElementsAreHitWithinTheirTurnedShape) {
    auto* r = Element("Bar", {640, 360}, {400, 20})->GetComponent<UIRect>();
    EXPECT_TRUE(r->ContainsScreenPoint({800, 360}));
    // Before the turn the bar covers x 440 to 840. Afterwards it covers x 630 to 650 and y 160 to
    // 560, so the first point falls outside and (640, 520) inside.
    r->transform().SetLocalEulerAngles({0, 0, 90});
    EXPECT_FALSE(r->ContainsScreenPoint({800, 360}));
    EXPECT_TRUE(r->ContainsScreenPoint({640, 520}));
}
