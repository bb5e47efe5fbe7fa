/*
 * Opens alert and field dialogs on a bare canvas and checks their queueing, callbacks, closing and
 * pop animation. One dialog shows at a time while later ones wait inactive. A click runs the
 * callback and marks the dialog closed at once, but the object lasts until the frame ends, so the
 * tests run Frames() before they expect a handle to be missing or the next dialog to show.
 */
#include <gtest/gtest.h>

#include "HudFixture.h"
#include "core/MultiTag.h"
#include "frontend/Dialog.h"
#include "frontend/DialogAnimation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace {

class DialogTest : public HudTest {
protected:
    // Dialogs look for an active object of this name to open on, so it has to exist before a test
    // body runs.
    DialogTest() { ctx.CreateObject("Canvas")->AddComponent<bs::Canvas>(); }

    static bs::Button* Okay(Dialog& d) {
        // The field layout has an input field at index 2, which pushes the buttons down, so the
        // row is counted from the end.
        int row = d.object().transform().ChildCount() - 1;  // the button row comes last in both layouts
        return d.object().transform().Child(row)->Child(0)->Object().GetComponent<bs::Button>();
    }
    static std::string ChildText(Dialog& d, int index) {
        return d.object().transform().Child(index)->Object().GetComponent<bs::Text>()->text;
    }
    // Finds dialogs by tag and leaves out the waiting ones, which are inactive; tests pass true to
    // FindObjectsOfType to count those too.
    std::vector<MultiTag*> Open() { return MultiTag::FindMultiTagsContainingTag(ctx, Dialog::TAG_DIALOG); }
};

TEST_F(DialogTest, ASecondDialogWaitsUntilTheFirstIsConfirmed) {
    auto first = Dialog::ShowAlert(ctx, "Survivors", "");
    auto second = Dialog::ShowAlert(ctx, "Info", "Ann\nBob\n");
    ASSERT_TRUE(first && second);
    ASSERT_EQ(Open().size(), 1u);  // at once, not only after the frame
    EXPECT_EQ(&Open()[0]->object(), &first->object());
    EXPECT_FALSE(second->object().ActiveInHierarchy()) << "the second waits out of sight";
    EXPECT_EQ(ChildText(*second, 0), "Info");
    EXPECT_EQ(ChildText(*second, 1), "Ann\nBob\n");
    // Every dialog is logged on one line when asked for, line breaks escaped.
    EXPECT_EQ(Logged("dialog: Survivors / "), 1);
    // Logged when requested, although this dialog is still waiting out of sight.
    EXPECT_EQ(Logged("dialog: Info / Ann\\nBob\\n"), 1);
    ctx.RunFor(60.0);
    EXPECT_TRUE(first) << "a dialog is never closed by time";
    EXPECT_FALSE(second->object().ActiveInHierarchy());

    Okay(*first)->Click();
    Frames();
    EXPECT_TRUE(first.Missing());
    ASSERT_TRUE(second);
    ASSERT_EQ(Open().size(), 1u);
    EXPECT_EQ(&Open()[0]->object(), &second->object());

    // A player who confirms nothing keeps only the latest few waiting.
    for (size_t i = 0; i < Dialog::kMaxWaiting + 2; ++i)
        Dialog::ShowAlert(ctx, "Next Disaster", std::to_string(i));
    Frames();
    // One dialog is showing while kMaxWaiting + 2 more are requested. The two oldest of those are
    // dropped, leaving kMaxWaiting in the queue plus the one on screen.
    EXPECT_EQ(ctx.FindObjectsOfType<Dialog>(true).size(), Dialog::kMaxWaiting + 1);
    Dialog::DestroyOpenedDialogs(ctx);
    Frames();
    EXPECT_TRUE(ctx.FindObjectsOfType<Dialog>(true).empty()) << "the waiting ones go too";
}

TEST_F(DialogTest, ADialogWaitsForTheLevelUpPanelAndTheLevelUpForADialog) {
    bs::GameObject* panel = ctx.CreateObject("LevelUp", ctx.Find("Canvas"));
    // The tag is what makes the panel hold dialogs back.
    panel->AddComponent<MultiTag>()->AddTag(Dialog::TAG_MODAL_PANEL);
    auto waiting = Dialog::ShowAlert(ctx, "Survivors", "Ann\n");
    ASSERT_TRUE(waiting);
    Frames(3);
    EXPECT_FALSE(waiting->object().ActiveInHierarchy());
    // The tag stays on the panel, but an inactive panel no longer blocks.
    panel->SetActive(false);  // the player closed it
    Frames();
    EXPECT_TRUE(waiting->object().ActiveInHierarchy());
    EXPECT_TRUE(Dialog::AnyShowing(ctx));
}

TEST_F(DialogTest, OkayRunsTheCallbackOnceAndADialogItOpensStaysOpen) {
    int calls = 0;
    bs::Ref<Dialog> next;
    auto first = Dialog::ShowAlert(ctx, "Next Disaster", "Flood ", [&](Dialog& d) {
        ++calls;
        EXPECT_EQ(d.title, "Next Disaster");
        // Opened while the first dialog still exists: closing the first mustn't take the new one
        // along.
        next = Dialog::ShowAlert(ctx, "Info", "after");
    });
    ASSERT_TRUE(first);
    bs::Button* okay = Okay(*first);
    okay->Click();
    okay->Click();  // the dialog is still there until the frame ends
    // The first click already marked the dialog closed, so the second finds nothing left to run.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(first->Closed());
    Frames();
    EXPECT_TRUE(first.Missing());
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->Closed());
    ASSERT_EQ(Open().size(), 1u);
    EXPECT_EQ(&Open()[0]->object(), &next->object());

    // A dialog without a callback closes just the same.
    Okay(*next)->Click();
    Frames();
    EXPECT_TRUE(next.Missing());
    EXPECT_TRUE(Open().empty());
}

TEST_F(DialogTest, FieldVariantHandsOverTheTypedFieldBeforeClosing) {
    std::string typed;
    bool dialogAliveInCallback = false;
    auto d =
        Dialog::ShowFieldAlert(ctx, "Hey", "Type your nickname", [&](Dialog& dialog, bs::InputField& field) {
            // Copied out, because the field goes away together with the dialog.
            typed = field.text;
            dialogAliveInCallback = dialog.object().ActiveInHierarchy();
        });
    ASSERT_TRUE(d);
    EXPECT_EQ(ChildText(*d, 1), "Type your nickname");
    auto* field = d->object().transform().Child(2)->Object().GetComponent<bs::InputField>();
    ASSERT_NE(field, nullptr);
    field->SetText("Bob");
    Okay(*d)->Click();
    // The callback runs inside Click(), so the text is there before any frame.
    EXPECT_EQ(typed, "Bob");
    EXPECT_TRUE(dialogAliveInCallback);
    Frames();
    EXPECT_TRUE(d.Missing());
}

TEST_F(DialogTest, NoCanvasMeansNoDialogAndNoCrash) {
    // An inactive canvas counts as none: both calls return a missing handle, and the alert isn't
    // logged as requested.
    ctx.Find("Canvas")->SetActive(false);
    EXPECT_TRUE(Dialog::ShowAlert(ctx, "Info", "lost").Missing());
    EXPECT_TRUE(Dialog::ShowFieldAlert(ctx, "Hey", "lost").Missing());
    EXPECT_TRUE(LoggedStartingWith("dialog: no \"Canvas\""));
    EXPECT_EQ(Logged("dialog: Info / lost"), 0);
}

TEST_F(DialogTest, PopsFromBelowItsSizeOverItAndSettles) {
    auto d = Dialog::ShowAlert(ctx, "Info", "pop");
    ASSERT_TRUE(d);
    bs::Transform& t = d->object().transform();
    // The starting scale is applied on opening, before the first frame.
    EXPECT_NEAR(t.LocalScale().x, 0.9f, 1e-5f);
    float largest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        Frames();
        // Sampled once per frame over two seconds. The peak of 1.1 must therefore fall on a drawn
        // frame, not be skipped between two of them.
        largest = std::max(largest, t.LocalScale().x);
    }
    EXPECT_NEAR(largest, 1.1f, 1e-4f);
    EXPECT_NEAR(t.LocalScale().x, 1.0f, 1e-5f);
    EXPECT_EQ(t.LocalScale().y, t.LocalScale().x);
    // Scale of a canvas that matches width or height.
    EXPECT_FLOAT_EQ(DialogAnimation::GetScale(2560, 1440, {1280, 720}, 0.5f), 2.0f);
    // A match of 0 follows the width alone: 640 / 1280 = 0.5, where the height would give 1440 /
    // 720 = 2. In the line before, both ratios are 2, so the blend is 2 as well.
    EXPECT_FLOAT_EQ(DialogAnimation::GetScale(640, 1440, {1280, 720}, 0.0f), 0.5f);
}

}  // namespace
