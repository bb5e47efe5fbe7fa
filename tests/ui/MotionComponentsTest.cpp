/*
 * Checks the interface's motion and touch components by building an object on the UiTest canvas,
 * setting the component's fields and stepping the virtual clock with Frames or RunFor. Time moves
 * only in those steps, so a check right after a call sees what the call itself did, and a check
 * after a run sees where the motion ended. End positions, sizes and scales are often compared
 * exactly, which a component passes only if it lands on its target instead of just nearing it.
 * Text pops share a small fixture of their own, built on UiTest.
 */
#include "UiFixture.h"

#include <cmath>

#include "core/DialogAnimation.h"
#include "core/LerpAnimation.h"
#include "core/TextScaleAnimationEffect.h"
#include "core/UICrossFade.h"
#include "frontend/AScreenSlideTransition.h"
#include "frontend/ArrowAnimation.h"
#include "frontend/CircleMoviment.h"
#include "frontend/DisableObjectButton.h"
#include "frontend/FitOnScreen.h"
#include "frontend/IgnoreUiRaycastWhenInactive.h"
#include "frontend/ObjectShake.h"
#include "frontend/Rotate.h"
#include "frontend/Rotation2D.h"
#include "frontend/SpinUI.h"
#include "frontend/TextChangeAnimation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {
glm::vec2 XY(const bs::GameObject* o) {
    return glm::vec2(o->transform().Position());
}
}  // namespace

TEST_F(UiTest, LerpAnimationSwitchesBetweenItsPointsAndEasesTowardsTheTarget) {
    bs::GameObject* a = ctx.CreateObject("A");
    bs::GameObject* b = ctx.CreateObject("B");
    b->transform().SetPosition({100, 0, 0});
    auto* lerp = ctx.CreateObject("Panel")->AddComponent<LerpAnimation>();
    lerp->pointA = a;
    lerp->pointB = b;

    lerp->SwitchAndStart(7);  // no target and no valid default: it starts towards nothing
    EXPECT_EQ(lerp->Target(), nullptr);
    EXPECT_TRUE(lerp->start);
    lerp->SwitchAndStart(1);
    EXPECT_EQ(lerp->Target(), b);
    lerp->Switch();
    lerp->Switch();
    EXPECT_EQ(lerp->Target(), b) << "two switches return to where it started";

    // The panel starts at 0 and covers 8 * dt of the remaining way each frame: 100 * 8 / 60 = 13.3
    // after the first. The rest shrinks by a factor of 0.867 a frame, so 120 more leave far less
    // than the 0.01 allowed.
    Frames(1);
    EXPECT_NEAR(lerp->transform().Position().x, 100 * 8 * kDt, 1e-3);
    Frames(120);
    EXPECT_NEAR(lerp->transform().Position().x, 100, 1e-2);

    // Still true from the first call, so it is cleared by hand; otherwise the checks below could
    // not tell a switch that starts the motion from one that does not.
    lerp->start = false;
    lerp->SwitchAndStart(0);  // aiming at B: back to A, not started by this
    EXPECT_EQ(lerp->Target(), a);
    EXPECT_FALSE(lerp->start);
    lerp->SwitchAndStart(0);  // aiming at A: to B, and it starts
    EXPECT_EQ(lerp->Target(), b);
    EXPECT_TRUE(lerp->start);
}

TEST_F(UiTest, AScreenSlideTransitionHidesBeyondTheChosenEdge) {
    struct Case {
        const char* animation;
        // The centre of the hidden element: half its size beyond the edge, so that it just touches
        // the screen from outside. ToRight is 1280 + 200 / 2 = 1380, ToTop is 720 + 100 / 2 = 770.
        // A name that is none of the four gives (0, 0).
        glm::vec2 hide;
    };
    // A 200 x 100 element at (640, 360) on a 1280 x 720 screen.
    const Case cases[] = {{"ToRight", {1380, 360}},
                          {"ToLeft", {-100, 360}},
                          {"ToTop", {640, 770}},
                          {"ToBottom", {640, -50}},
                          {"Sideways", {0, 0}}};
    for (const Case& c : cases) {
        bs::GameObject* o = Element("Panel", {640, 360}, {200, 100});
        auto* slide = o->AddComponent<AScreenSlideTransition>();
        slide->animation = c.animation;
        Frames();
        EXPECT_EQ(slide->HidePosition(), c.hide) << c.animation;
        ctx.Destroy(o);
    }
}

TEST_F(UiTest, AScreenSlideTransitionRunsOneLegPerStartAndStaysWhereItArrived) {
    for (const char* how : {"Lerp", "MoveTowards"}) {
        bs::GameObject* o = Element("Panel", {640, 360}, {200, 100});
        auto* slide = o->AddComponent<AScreenSlideTransition>();
        slide->animation = "ToRight";
        slide->movimentation = how;
        // The two styles read speed differently: Lerp as an easing rate, MoveTowards as a distance
        // per second. At 2000 the 740 pixels from 640 to 1380 take 0.37 s, well inside the 3 s
        // run.
        slide->speed = std::string(how) == "Lerp" ? 8.0f : 2000.0f;
        Frames();
        slide->StartTransition();
        ctx.RunFor(3.0);
        EXPECT_FALSE(slide->transition) << how << ": the leg ends";
        EXPECT_EQ(XY(o), glm::vec2(1380, 360)) << how << ": hidden, 100 pixels past the right edge";
        // Once the leg has ended the target is already the shown place, so the next
        // StartTransition goes back without a call to Switch.
        EXPECT_EQ(slide->TargetPosition(), glm::vec2(640, 360));
        slide->StartTransition();
        ctx.RunFor(3.0);
        EXPECT_EQ(XY(o), glm::vec2(640, 360)) << how << ": shown again";
        ctx.Destroy(o);
        Frames();
    }
}

TEST_F(UiTest, AScreenSlideTransitionSwitchFlipsTheTargetWithoutMoving) {
    bs::GameObject* o = Element("Panel", {640, 360}, {200, 100});
    auto* slide = o->AddComponent<AScreenSlideTransition>();
    Frames();
    slide->Switch();
    EXPECT_EQ(slide->TargetPosition(), glm::vec2(640, 360));
    // The second switch picks the hidden place. The animation field is left at its default, which
    // gives the same spot as ToBottom: 0 - 100 / 2 = -50.
    slide->Switch();
    EXPECT_EQ(slide->TargetPosition(), glm::vec2(640, -50));
    EXPECT_EQ(XY(o), glm::vec2(640, 360));
}

namespace {

// A text "9" of size 24 with the pop effect on it. The size is set before the effect is added, and
// the tests run frames before the first pop, so 24 is the size the effect returns to.
class TextScaleTest : public UiTest {
protected:
    TextScaleTest() {
        text = Element("Coins", {100, 700}, {200, 40})->AddComponent<bs::Text>();
        text->text = "9";
        text->fontSize = 24;
        pop = text->object().AddComponent<TextScaleAnimationEffect>();
    }
    bs::Text* text = nullptr;
    TextScaleAnimationEffect* pop = nullptr;
};

}  // namespace

TEST_F(TextScaleTest, NineCountsUpToTenAtSize34AndShrinksBack) {
    Frames();
    pop->StartAnimation();
    EXPECT_EQ(text->text, "10");
    EXPECT_EQ(text->fontSize, 34);
    int last = 34;
    // Stops as soon as the text is back at 24 and gives up after 120 frames (2 s), in which case
    // the check after the loop fails. Within the loop the size may stay or shrink but never grow.
    for (int i = 0; i < 120 && text->fontSize != 24; ++i) {
        Frames();
        EXPECT_LE(text->fontSize, last);
        last = text->fontSize;
    }
    EXPECT_EQ(text->fontSize, 24);
    EXPECT_EQ(pop->DefaultSize(), 24);
}

TEST_F(TextScaleTest, APopDuringAPopCountsButDoesNotRestartTheSize) {
    Frames();
    pop->StartAnimation();
    Frames(3);
    // Taken in the middle of the first pop, right before the second call: the count goes from 10
    // to 11, while a restart would put the size back to 34.
    int size = text->fontSize;
    pop->StartAnimation();
    EXPECT_EQ(text->text, "11");
    EXPECT_EQ(text->fontSize, size);
}

TEST_F(TextScaleTest, TextThatIsNoNumberStaysAndStillPops) {
    // 2147483647 is a number, but one more does not fit a 32-bit int, so it must stay as it is.
    // "12abc" only begins with digits and must not become 13.
    for (const char* bad : {"Stage", "", "2147483647", "12abc"}) {
        text->text = bad;
        // Lets the pop of the previous round end. A pop during a pop leaves the size alone, so
        // without this wait the check for 34 would fail from the second round on.
        Frames(120);
        pop->StartAnimation();
        EXPECT_EQ(text->text, bad);
        EXPECT_EQ(text->fontSize, 34);
    }
}

TEST_F(UiTest, TextScaleAnimationEffectGrowsBackToALargerOwnSize) {
    auto* text = Element("Big", {640, 360}, {300, 80})->AddComponent<bs::Text>();
    text->text = "5";
    text->fontSize = 48;
    auto* pop = text->object().AddComponent<TextScaleAnimationEffect>();
    pop->triggerOnTextChange = true;
    pop->tryToIncreaseText = false;
    // The effect has to see "5" in a frame first, so that "6" counts as a change.
    Frames();
    text->text = "6";  // a change starts it
    Frames();
    // The pop size 34 is below the text's own 48, so this text grows back. The check allows more
    // than 34 because growth may already have begun in this frame.
    EXPECT_GE(text->fontSize, 34);
    Frames(120);
    EXPECT_EQ(text->fontSize, 48);
}

TEST_F(UiTest, TextChangeAnimationPopsTheTextWhenItChanges) {
    auto* text = Element("Stage", {640, 600}, {300, 60})->AddComponent<bs::Text>();
    text->text = "Stage: 1";
    auto* anim = text->object().AddComponent<TextChangeAnimation>();
    anim->fromScale = glm::vec3(1.5f);
    Frames();
    text->text = "Stage: 2";
    ctx.Frame(0.02f);  // one physics step
    // The step that notices the change sets the whole fromScale; the way back to exactly 1 comes
    // in the steps after it.
    EXPECT_EQ(text->transform().LocalScale(), glm::vec3(1.5f));
    ctx.RunFor(0.5);
    EXPECT_EQ(text->transform().LocalScale(), glm::vec3(1.0f));
}

TEST_F(UiTest, TextChangeAnimationCanReplayTheDialogPopInstead) {
    bs::GameObject* dialog = Element("Dialog", {640, 360}, {400, 300});
    auto* pop = dialog->AddComponent<DialogAnimation>();
    auto* text = Element("Message", {640, 360}, {300, 60}, dialog)->AddComponent<bs::Text>();
    auto* anim = text->object().AddComponent<TextChangeAnimation>();
    anim->useDialogAnimation = true;
    anim->dialogAnimation = pop;
    ctx.RunFor(2.0);  // the first pop is over
    // An assert, because a dialog still growing from its first pop would also be below 0.95 and
    // make the later check pass for the wrong reason.
    ASSERT_NEAR(dialog->transform().LocalScale().x, 1.0f, 1e-4);
    text->text = "Survivors";
    ctx.RunFor(0.02);
    EXPECT_LT(dialog->transform().LocalScale().x, 0.95f) << "the pop starts again from below its size";
    EXPECT_EQ(text->transform().LocalScale(), glm::vec3(1.0f));
}

TEST_F(UiTest, UICrossFadeFadesInEachTimeItIsEnabled) {
    bs::GameObject* o = Element("Flash", {640, 360}, {100, 100});
    auto* img = o->AddComponent<bs::Image>();
    o->AddComponent<UICrossFade>();
    // No frame has run yet: enabling alone sets the alpha to 0.01. From there it rises to about
    // 0.5 in half a second and is held at 1 by 1.1 s.
    EXPECT_NEAR(img->FadeAlpha(), 0.01f, 1e-4);
    ctx.RunFor(0.5);
    EXPECT_NEAR(img->FadeAlpha(), 0.5f, 0.03f);
    ctx.RunFor(0.6);
    EXPECT_EQ(img->FadeAlpha(), 1.0f);
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_NEAR(img->FadeAlpha(), 0.01f, 1e-4);
}

TEST_F(UiTest, ObjectShakeShakesInPlaceAndASecondShakeRestartsTheTimer) {
    bs::GameObject* lock = Element("Padlock", {300, 300}, {40, 40});
    auto* shake = lock->AddComponent<ObjectShake>();
    Frames();
    shake->Shake(glm::vec4(0, 0, 1, 0));
    ctx.RunFor(0.1);
    EXPECT_TRUE(shake->IsShaking());
    glm::vec2 off = XY(lock) - glm::vec2(300, 300);
    // The shake may move the lock at most 0.3 pixels from its place; 1e-4 is slack for float
    // rounding.
    EXPECT_LE(glm::length(off), 0.3f + 1e-4f);
    EXPECT_GT(std::abs(lock->transform().Rotation().z), 0.0f);
    ctx.RunFor(0.1);
    shake->Shake();   // at 0.2 s: 0.3 s more from now
    ctx.RunFor(0.2);  // 0.4 s after the first: the first timer would have ended
    EXPECT_TRUE(shake->IsShaking());
    // Now at 0.55 s, past the 0.5 s at which the timer restarted at 0.2 s runs out.
    ctx.RunFor(0.15);
    EXPECT_FALSE(shake->IsShaking());
    // The second shake began while the lock could be off its place, so this holds only if the
    // resting place is the one from before the first shake.
    EXPECT_EQ(XY(lock), glm::vec2(300, 300)) << "back where it stood";
    EXPECT_EQ(lock->transform().Rotation(), glm::quat(1, 0, 0, 0));
}

TEST_F(UiTest, FitOnScreenPushesEveryEdgeAScreenAwayAndSetsMargins) {
    bs::GameObject* o = ctx.CreateObject("Cover", canvas);
    auto* rect = o->AddComponent<bs::UIRect>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    auto* fit = o->AddComponent<FitOnScreen>();
    Frames();
    // The anchors are the screen's corners and offsets count from them, so the left edge sits at x
    // = 1280 and the right edge at 1280 - 1280 = 0.
    EXPECT_EQ(rect->OffsetMin(), glm::vec2(1280, 720));
    EXPECT_EQ(rect->OffsetMax(), glm::vec2(-1280, -720));
    fit->SetLeft(10);
    fit->SetRight(20);
    fit->SetTop(30);
    fit->SetBottom(40);
    EXPECT_EQ(rect->OffsetMin(), glm::vec2(10, 40));
    // Right and top margins count inwards from the upper right corner, hence the minus signs: the
    // right edge lands at 1280 - 20 = 1260 and the top at 720 - 30 = 690.
    EXPECT_EQ(rect->OffsetMax(), glm::vec2(-20, -30));
    bs::Rect r = rect->ScreenRect();
    EXPECT_EQ(r.min, glm::vec2(10, 40));
    EXPECT_EQ(r.Max(), glm::vec2(1260, 690));
}

TEST_F(UiTest, ArrowAnimationBouncesBetweenItsTwoPoints) {
    bs::GameObject* o = Element("Arrow", {500, 300}, {20, 20});
    auto* arrow = o->AddComponent<ArrowAnimation>();
    arrow->direction = 0;
    arrow->amplitude = 10;
    arrow->speed = 60;
    Frames();
    // Both start out of reach, so the first frame sets them. Over the 2 s the arrow must touch
    // both ends, 300 + 10 and 300 - 10, while direction 0 keeps its x unchanged.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 120; ++i) {
        Frames();
        lo = std::min(lo, XY(o).y);
        hi = std::max(hi, XY(o).y);
        EXPECT_EQ(XY(o).x, 500.0f);
    }
    EXPECT_NEAR(hi, 310, 0.2f);
    EXPECT_NEAR(lo, 290, 0.2f);
}

TEST_F(UiTest, TurningComponentsTurnByTheirSpeedTimesTime) {
    auto* spin = ctx.CreateObject("Wheel")->AddComponent<SpinUI>();
    spin->speed = 90;
    spin->direction = -1;
    auto* rotate = ctx.CreateObject("Prop")->AddComponent<Rotate>();
    rotate->speed = 45;
    rotate->start = true;
    bs::GameObject* centre = ctx.CreateObject("Centre");
    bs::GameObject* moon = ctx.CreateObject("Moon");
    moon->transform().SetPosition({2, 0, 0});
    // Tilted on purpose: the orbit must leave the moon upright, which the check for the identity
    // rotation shows.
    moon->transform().SetEulerAngles({0, 0, 30});
    auto* orbit = moon->AddComponent<Rotation2D>();
    orbit->target = centre;
    // Degrees per physics step here, not per second as for the wheel: 50 steps make 4500 degrees,
    // which is 12 turns and a half, so the moon goes from x = 2 to x = -2.
    orbit->speed = 90;
    auto* circle = ctx.CreateObject("Icon")->AddComponent<CircleMoviment>();
    // Set after the component is added, yet it is the centre of the circle: the expected end is
    // 100 - 10 = 90.
    circle->transform().SetPosition({100, 100, 0});
    // In radians per second, so pi is half a turn in the 1 s run.
    circle->RotateSpeed = static_cast<float>(M_PI);
    circle->Radius = 10;
    ctx.RunFor(1.0);
    EXPECT_NEAR(spin->transform().EulerAngles().z, -90, 1.0f);
    EXPECT_NEAR(rotate->transform().EulerAngles().y, 45, 1.0f);
    glm::vec3 p = moon->transform().Position();  // 50 steps of 90 degrees: half a turn
    EXPECT_NEAR(p.x, -2, 1e-3);
    EXPECT_NEAR(p.y, 0, 1e-3);
    EXPECT_EQ(moon->transform().Rotation(), glm::quat(1, 0, 0, 0));
    glm::vec3 c = circle->transform().Position();  // half a turn from the top of the circle
    // A frame of 1/60 s covers an arc of 10 * pi / 60 = 0.52, so 0.6 leaves room for about one
    // frame more or less.
    EXPECT_NEAR(c.x, 100, 0.6f);
    EXPECT_NEAR(c.y, 90, 0.6f);
}

TEST_F(UiTest, DisableObjectButtonHidesItsObjectsOnClick) {
    bs::GameObject* panel = Element("Panel", {640, 360}, {400, 400});
    bs::GameObject* gone = ctx.CreateObject("Gone");
    // Lies within the panel's area (440 to 840 by 160 to 560) but is its sibling under the canvas,
    // so hiding the panel does not hide the button.
    bs::GameObject* close = Element("Close", {800, 500}, {60, 60});
    close->AddComponent<bs::Image>();
    close->AddComponent<bs::Button>();
    auto* d = close->AddComponent<DisableObjectButton>();
    // The list keeps its entry for gone after the Destroy below, so the click has to work through
    // a list with a dead object in it.
    d->objectsToDisable = {panel, gone};
    ctx.Destroy(gone);  // a target that no longer exists is tolerated
    Frames();
    Tap({800, 500});
    EXPECT_FALSE(panel->ActiveSelf());
}

TEST_F(UiTest, IgnoreUiRaycastWhenInactiveLetsTouchesThroughOnlyWhileInactive) {
    bs::GameObject* under = Element("Button", {400, 400}, {100, 100});
    under->AddComponent<bs::Image>();
    int clicks = 0;
    under->AddComponent<bs::Button>()->onClick.AddListener([&] { ++clicks; });
    // Spans 250 to 550 both ways, all of the button, and is created after it so that it lies on
    // top and gets the touch first.
    bs::GameObject* cover = Element("Cover", {400, 400}, {300, 300});
    cover->AddComponent<bs::Image>();
    cover->AddComponent<IgnoreUiRaycastWhenInactive>();
    Tap({400, 400});
    EXPECT_EQ(clicks, 0) << "an active cover takes the touch";
    cover->SetActive(false);
    Tap({400, 400});
    EXPECT_EQ(clicks, 1);
}
