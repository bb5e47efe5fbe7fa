/*
 * Checks how an on-screen stick, an on-screen button and the keyboard feed the named axes and
 * buttons that game code reads from the input. A finger on the stick takes both axes over from the
 * keys; letting go hands them back to whichever keys are still down, or to zero. Controls that
 * disappear while held must let go as well, since otherwise the player would keep moving or
 * jumping.
 */
#include "UiFixture.h"

#include "platform/ui/Joystick.h"
#include "platform/ui/TouchButton.h"

using bs::Joystick;

namespace {

class JoystickTest : public UiTest {
protected:
    // A stick 200 wide centred on (200, 200) has a radius of 100, the divisor behind the axis
    // values below.
    JoystickTest() { stick = Element("Stick", {200, 200}, {200, 200})->AddComponent<Joystick>(); }
    float H() { return ctx.input().GetAxis("Horizontal"); }
    float V() { return ctx.input().GetAxis("Vertical"); }
    Joystick* stick = nullptr;
};

}  // namespace

TEST_F(JoystickTest, TheHandleOffsetOutOfTheRadiusIsWrittenToTheAxes) {
    Down({200, 200});
    MoveTo({250, 200});  // half the radius of 100 to the right
    EXPECT_FLOAT_EQ(H(), 0.5f);
    EXPECT_FLOAT_EQ(V(), 0.0f);
    // The offset (0, -200) is cut to length 100, so the axis stops at -1 and the handle at (200,
    // 100). Screen y grows upwards, so down is negative.
    MoveTo({200, 0});  // far below: held at the rim
    EXPECT_FLOAT_EQ(H(), 0.0f);
    EXPECT_FLOAT_EQ(V(), -1.0f);
    EXPECT_EQ(stick->HandleCenter(), glm::vec2(200, 100));
    Up({200, 0});
    EXPECT_EQ(H(), 0.0f);
    EXPECT_EQ(V(), 0.0f);
}

TEST_F(JoystickTest, HideOnReleaseShowsItOnlyWhileHeldWhereTheFingerWentDown) {
    stick->hideOnRelease = true;
    EXPECT_FALSE(stick->Visible());
    // The background moves under the finger, and offsets count from there: going from y 250 to 300
    // is 50 of 100, hence 0.5 below.
    Down({150, 250});
    EXPECT_TRUE(stick->Visible());
    EXPECT_EQ(stick->BackgroundCenter(), glm::vec2(150, 250));
    MoveTo({150, 300});
    EXPECT_FLOAT_EQ(V(), 0.5f);
    Up({150, 300});
    EXPECT_FALSE(stick->Visible());
    EXPECT_EQ(V(), 0.0f);

    stick->hideOnRelease = false;
    EXPECT_TRUE(stick->Visible());
    // Once it no longer hides, the stick is back at its laid-out place and not where the finger
    // last went down.
    EXPECT_EQ(stick->BackgroundCenter(), glm::vec2(200, 200));
}

TEST_F(JoystickTest, KeysDriveTheSameAxesWhenNoFingerHoldsIt) {
    Key("W", true);
    Key("D", true);
    EXPECT_EQ(H(), 1.0f);
    EXPECT_EQ(V(), 1.0f);
    Down({200, 200});
    MoveTo({150, 200});  // the finger wins while it holds the stick
    EXPECT_FLOAT_EQ(H(), -0.5f);
    // W is still down, yet the vertical axis reads 0: the held stick replaces both axes, not just
    // the one it is pushed along.
    EXPECT_EQ(V(), 0.0f);
    Up({150, 200});
    EXPECT_EQ(H(), 1.0f);
    Key("W", false);
    Key("D", false);
    EXPECT_EQ(H(), 0.0f);
    EXPECT_EQ(V(), 0.0f);
}

TEST_F(JoystickTest, AxesSetByAProgramStayWhileNothingTouchesTheControls) {
    ctx.input().SetAxis("Vertical", 1.0f);  // a bot walking
    // An idle stick must not write zeros each frame, or the bot's value would be lost.
    Frames(10);
    EXPECT_EQ(V(), 1.0f);
}

TEST_F(JoystickTest, DisablingItWhileHeldReleasesTheAxes) {
    Down({200, 200});
    MoveTo({300, 200});
    EXPECT_EQ(H(), 1.0f);
    // No frame runs before the checks, so the release has to happen during the deactivation
    // itself.
    stick->object().SetActive(false);
    EXPECT_EQ(H(), 0.0f);
    EXPECT_FALSE(stick->IsHeld());
}

TEST_F(UiTest, WithoutAJoystickTheKeysStillDriveTheAxes) {
    Key("Left", true);
    EXPECT_EQ(ctx.input().GetAxis("Horizontal"), -1.0f);
    Key("Left", false);
    EXPECT_EQ(ctx.input().GetAxis("Horizontal"), 0.0f);
}

namespace {
// Reads the button as a player controller would, during the frame.
struct JumpProbe : bs::Component {
    int downs = 0;
    // Adds one for each frame that reports the press, so a press reported twice would show up in
    // the count.
    void OnFrame() override { downs += Ctx().input().GetButtonDown("Jump"); }
};
}  // namespace

TEST_F(UiTest, TouchButtonAndSpaceHoldTheNamedButton) {
    auto* probe = ctx.CreateObject("Probe")->AddComponent<JumpProbe>();
    auto* jump = Element("Jump", {1100, 150}, {120, 120})->AddComponent<bs::TouchButton>();
    Frames();
    Down({1100, 150});
    EXPECT_TRUE(jump->IsPressed());
    Frames(3);
    EXPECT_TRUE(ctx.input().GetButton("Jump"));
    Up({1100, 150});
    EXPECT_FALSE(ctx.input().GetButton("Jump"));
    // The button was held for several frames, but the down report came in one of them.
    EXPECT_EQ(probe->downs, 1);

    Key("Space", true);
    Frames(3);
    EXPECT_TRUE(ctx.input().GetButton("Jump"));
    Key("Space", false);
    EXPECT_FALSE(ctx.input().GetButton("Jump"));
    EXPECT_EQ(probe->downs, 2);
}

TEST_F(UiTest, ATouchButtonHiddenWhileHeldLetsGo) {
    auto* jump = Element("Jump", {1100, 150}, {120, 120})->AddComponent<bs::TouchButton>();
    Down({1100, 150});
    jump->object().SetActive(false);
    EXPECT_FALSE(ctx.input().GetButton("Jump"));
    // The finger lifts after the button is gone; this late release must not bring the press back.
    Up({1100, 150});
    EXPECT_FALSE(ctx.input().GetButton("Jump"));
}
