/*
 * Sends simulated touches through the UI event system and checks which element receives them and
 * which events follow. A touch goes to the topmost raycast target under it, judged by canvas
 * sorting order and then by sibling order, and can pass from there to a parent that handles it. A
 * click needs press and release on the same element, and a drag taken by a parent cancels the
 * press. Touches are tracked per finger, so several elements can be held at once.
 */
#include "UiFixture.h"

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerArea.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITree.h"

using bs::Button;
using bs::Image;

namespace {

class ButtonTest : public UiTest {
protected:
    // The button covers 120 to 280 across and 170 to 230 up; the touch points in the tests are
    // chosen against these bounds.
    ButtonTest() {
        bs::GameObject* o = Element("Button", {200, 200}, {160, 60});
        o->AddComponent<Image>();
        button = o->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
    }
    Button* button = nullptr;
    int clicks = 0;
};

}  // namespace

TEST_F(ButtonTest, ATouchPressedAndReleasedOverItClicksOnce) {
    Down({210, 190});
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(clicks, 0);
    Up({210, 190});
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, APressAndReleaseWithinOneFrameStillClicks) {
    // Both events arrive before the frame, when the finger is already up again. Looking just at
    // the current touch state would miss the press.
    ctx.input().TouchDown(0, {200, 200});
    ctx.input().TouchUp(0, {200, 200});
    Frames();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, TouchesThatDoNotStartAndEndOnItDoNotClick) {
    Tap({400, 400});  // beside it
    Down({200, 200});
    Up({600, 600});  // slid off before releasing
    Down({600, 600});
    Up({200, 200});  // slid on
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, ANonInteractableOrInactiveButtonIgnoresTouchesAndClick) {
    button->interactable = false;
    Tap({200, 200});
    // Click() from code obeys the same two conditions as a touch, so each one is tried both ways.
    button->Click();
    button->interactable = true;
    button->object().SetActive(false);
    Tap({200, 200});
    button->Click();
    EXPECT_EQ(clicks, 0);
    button->object().SetActive(true);
    // Takes effect at once, with no frame after the reactivation.
    button->Click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ALabelOnTheButtonPassesTheTouchToIt) {
    // As a child, the label lies over the button and is hit first; the touch then has to travel up
    // to the parent.
    bs::GameObject* label = Element("Label", {200, 200}, {100, 30}, &button->object());
    label->AddComponent<bs::Text>()->text = "OK";
    Tap({200, 200});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, TheTopmostElementTakesTheTouch) {
    // Later siblings lie on top; a raycast-target image over the button blocks it.
    bs::GameObject* cover = Element("Cover", {200, 200}, {300, 300});
    Image* img = cover->AddComponent<Image>();
    Tap({200, 200});
    EXPECT_EQ(clicks, 0);
    // The cover has no handler at all, yet it is still what the touch hits, so the button gets
    // nothing.
    EXPECT_EQ(bs::RaycastInterface(ctx, {200, 200}), cover);

    img->raycastTarget = false;  // a decoration
    Tap({200, 200});
    EXPECT_EQ(clicks, 1);

    img->raycastTarget = true;
    cover->SetActive(false);  // only active elements are hit
    Tap({200, 200});
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, ACanvasWithAHigherSortingOrderLiesOnTop) {
    bs::GameObject* top = ctx.CreateObject("Overlay");
    auto* overlay = top->AddComponent<bs::Canvas>();
    // Places the whole second canvas above the fixture's one. The value is changed below without
    // rebuilding anything, and the next tap follows the new order.
    overlay->sortingOrder = 5;
    Element("Blocker", {200, 200}, {100, 100}, top)->AddComponent<Image>();
    Tap({200, 200});
    EXPECT_EQ(clicks, 0);
    overlay->sortingOrder = -5;
    Tap({200, 200});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, AClickListenerMayDestroyTheButton) {
    // Added after the counting listener, so the click is counted although the button is destroyed
    // while its event is being handled.
    button->onClick.AddListener([this] { ctx.Destroy(&button->object()); });
    Tap({200, 200});
    Frames();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ctx.Find("Canvas/Button"), nullptr);
}

TEST_F(UiTest, PointerAreaReportsDragsPastTheThresholdWithTheirDeltas) {
    bs::GameObject* o = Element("Look", {640, 360}, {1280, 720});
    auto* area = o->AddComponent<bs::PointerArea>();
    std::vector<std::string> events;
    std::vector<glm::vec2> deltas;
    area->onPointerDown.AddListener([&](const bs::PointerEventData&) { events.push_back("down"); });
    area->onBeginDrag.AddListener([&](const bs::PointerEventData&) { events.push_back("begin"); });
    area->onDrag.AddListener([&](const bs::PointerEventData& e) {
        events.push_back("drag");
        deltas.push_back(e.delta);
    });
    area->onEndDrag.AddListener([&](const bs::PointerEventData&) { events.push_back("end"); });
    area->onPointerUp.AddListener([&](const bs::PointerEventData&) { events.push_back("up"); });
    area->onPointerClick.AddListener([&](const bs::PointerEventData&) { events.push_back("click"); });

    Down({100, 100});
    MoveTo({102, 101});  // under the threshold: not a drag yet
    // The first delta counts from the last position (102, 101), not from the press at (100, 100),
    // so the small move below the threshold is not included: 112 - 102 = 10.
    MoveTo({112, 101});
    MoveTo({112, 131});
    EXPECT_TRUE(area->IsDragging());
    Up({112, 131});
    // The release comes before the end of the drag. The click still fires because the area itself
    // handles both press and drag.
    std::vector<std::string> want = {"down", "begin", "drag", "drag", "up", "click", "end"};
    EXPECT_EQ(events, want);
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_EQ(deltas[0], glm::vec2(10, 0));
    EXPECT_EQ(deltas[1], glm::vec2(0, 30));
}

TEST_F(ButtonTest, DraggingTheAreaBehindAButtonCancelsTheButtonsPress) {
    // The look area is the button's parent: a drag starting on the button turns the view instead.
    bs::GameObject* area = Element("Look", {640, 360}, {1280, 720});
    // The button must still lie at (200, 200) after the move, since the touch goes down there.
    button->object().transform().SetParent(&area->transform(), true);
    auto* look = area->AddComponent<bs::PointerArea>();
    int drags = 0;
    look->onDrag.AddListener([&](const bs::PointerEventData&) { ++drags; });
    Down({200, 200});
    MoveTo({260, 200});
    EXPECT_FALSE(button->IsPressed());
    // This point is still on the button, whose right edge is at 280, so the absent click is due to
    // the cancelled press and not to sliding off.
    Up({260, 200});
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, TwoFingersDriveTwoElementsAtOnce) {
    auto* left = Element("L", {200, 200}, {200, 200})->AddComponent<bs::PointerArea>();
    auto* right = Element("R", {1000, 200}, {200, 200})->AddComponent<bs::PointerArea>();
    // Separate finger ids, both down before the same frame.
    ctx.input().TouchDown(1, {200, 200});
    ctx.input().TouchDown(2, {1000, 200});
    Frames();
    EXPECT_TRUE(left->IsPressed());
    EXPECT_TRUE(right->IsPressed());
    Up({200, 200}, 1);
    EXPECT_FALSE(left->IsPressed());
    // Lifting finger 1 must leave finger 2's press alone.
    EXPECT_TRUE(right->IsPressed());
    EXPECT_TRUE(ctx.GetSystem<bs::UIEventSystem>()->IsPointerOverUI(2));
}

TEST_F(UiTest, DropdownOpensOnClickAndPicksTheTouchedOption) {
    bs::GameObject* o = Element("Mode", {640, 500}, {200, 40});
    auto* d = o->AddComponent<bs::Dropdown>();
    d->options = {"Classic", "Ultra", "Protector"};
    std::vector<int> changes;
    d->onValueChanged.AddListener([&](int v) { changes.push_back(v); });

    Tap({640, 500});
    ASSERT_TRUE(d->IsExpanded());
    // The list opens below: rows of the dropdown's height.
    EXPECT_EQ(d->OptionScreenRect(2).min, glm::vec2(540, 360));
    Tap(d->OptionScreenRect(2).Center());
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(d->value, 2);
    EXPECT_EQ(d->CaptionText(), "Protector");

    Tap({640, 500});
    Tap({100, 700});  // outside: closes, changes nothing
    EXPECT_FALSE(d->IsExpanded());
    // The single entry is from the pick above; closing the list without a choice reports nothing.
    EXPECT_EQ(changes, std::vector<int>{2});
}

TEST_F(UiTest, DropdownValuesStayWithinItsOptions) {
    auto* d = Element("D", {640, 360}, {200, 40})->AddComponent<bs::Dropdown>();
    // With no options there is no text to show, and reading the caption must still work.
    EXPECT_EQ(d->CaptionText(), "");
    d->Show();
    EXPECT_FALSE(d->IsExpanded());  // nothing to choose from
    d->options = {"a", "b"};
    // Out-of-range values go to the nearest valid index: 7 becomes 1, the last of two, and -3
    // becomes 0.
    d->SetValue(7);
    EXPECT_EQ(d->value, 1);
    d->SetValue(-3);
    EXPECT_EQ(d->value, 0);
}
