/*
 * Drives alert and field dialogs on a headless client and checks which one shows, which waits and
 * which is gone. Tests open dialogs through the static calls, press OK by calling Click on the
 * button, then step frames. Callbacks run inside Click, but a closed or replaced dialog's object
 * goes only when the frame ends, so checks on Missing come after Frames. The helpers find parts by
 * child position, so they depend on the order in which a dialog's children are laid out.
 */
#include <gtest/gtest.h>

#include "HudFixture.h"
#include "core/Dialog.h"
#include "core/DialogAnimation.h"
#include "core/MultiTag.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace {

class DialogTest : public HudTest {
protected:
    // The canvas has to exist before a test opens a dialog: with no active object of this name,
    // ShowAlert and ShowFieldAlert return an empty reference.
    DialogTest() { ctx.CreateObject("Canvas")->AddComponent<bs::Canvas>(); }

    // The row is counted from the end because a field dialog has its input at index 2, which
    // pushes the buttons further down than in a plain alert. OK must stay the first child of that
    // row.
    static bs::Button* Okay(Dialog& d) {
        int row = d.object().transform().ChildCount() - 1;  // the button row comes last in both layouts
        return d.object().transform().Child(row)->Child(0)->Object().GetComponent<bs::Button>();
    }
    // The index must name a child that carries a Text: 0 is the title, 1 the message.
    static std::string ChildText(Dialog& d, int index) {
        return d.object().transform().Child(index)->Object().GetComponent<bs::Text>()->text;
    }
    // A question set aside behind news is not in this list, though it still exists. Finding Dialog
    // components with inactive ones included counts it too.
    std::vector<MultiTag*> Open() { return MultiTag::FindMultiTagsContainingTag(ctx, Dialog::TAG_DIALOG); }
};

TEST_F(DialogTest, ANewAnnouncementReplacesTheDialogShowingAtOnce) {
    // An unconfirmed "Survivors" gives way to "Next Disaster"; "No one survived" to nothing older.
    auto survivors = Dialog::ShowAlert(ctx, "Survivors", "");
    auto noOne = Dialog::ShowAlert(ctx, "Info", "No one survived. Restarting match...");
    ASSERT_TRUE(survivors && noOne);
    ASSERT_EQ(Open().size(), 1u) << "at once, not only after the frame";
    // The tag and the dialog are separate components, so identity is compared through the object
    // they share.
    EXPECT_EQ(&Open()[0]->object(), &noOne->object());
    EXPECT_TRUE(noOne->object().ActiveInHierarchy());
    auto next = Dialog::ShowAlert(ctx, "Next Disaster", "Tsunami\nFlood\n");
    Frames();
    EXPECT_TRUE(survivors.Missing());
    EXPECT_TRUE(noOne.Missing());
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->object().ActiveInHierarchy()) << "the newest shows";
    EXPECT_EQ(ChildText(*next, 0), "Next Disaster");
    EXPECT_EQ(ChildText(*next, 1), "Tsunami\nFlood\n");
    EXPECT_EQ(ctx.FindObjectsOfType<Dialog>(true).size(), 1u) << "nothing waits out of sight";
    // Every dialog is logged on one line when asked for, line breaks escaped.
    EXPECT_EQ(Logged("dialog: Survivors / "), 1);
    EXPECT_EQ(Logged("dialog: Next Disaster / Tsunami\\nFlood\\n"), 1);
    ctx.RunFor(60.0);
    EXPECT_TRUE(next) << "a dialog is never closed by time";
}

TEST_F(DialogTest, AQuestionStepsAsideForNewsAndComesBackWithWhatWasTyped) {
    std::string answered;
    auto question =
        Dialog::ShowFieldAlert(ctx, "Type your nickname",
                               "Nickname:", [&](Dialog&, bs::InputField& field) { answered = field.text; });
    ASSERT_TRUE(question);
    // This pointer is used again after the question has been hidden and shown. That works because
    // the same object is switched off and on, not rebuilt, which is also why the typed text
    // survives.
    auto* field = question->object().transform().Child(2)->Object().GetComponent<bs::InputField>();
    field->SetText("Bo");
    Frames();
    auto info = Dialog::ShowAlert(ctx, "Info", "Could not connect");
    Dialog::ShowAlert(ctx, "Info", "Still trying");  // one piece of news replaces the other
    Frames(3);
    ASSERT_TRUE(question) << "the question is not lost";
    EXPECT_FALSE(question->object().ActiveInHierarchy()) << "it waits behind the news";
    EXPECT_TRUE(info.Missing());
    ASSERT_EQ(Open().size(), 1u);
    Dialog* news = Open()[0]->object().GetComponent<Dialog>();
    EXPECT_EQ(news->message, "Still trying");

    Okay(*news)->Click();
    Frames();
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->object().ActiveInHierarchy()) << "back once the news is confirmed";
    EXPECT_EQ(field->text, "Bo");
    // Sixty steps of 1/60 s give the pop a full second to end; an earlier check could catch a
    // scale still on its way to 1.
    Frames(60);
    EXPECT_NEAR(question->transform().LocalScale().x, 1.0f, 1e-5f) << "popped in again at its own size";
    Okay(*question)->Click();
    // No frame is needed first, since the click itself runs the callback.
    EXPECT_EQ(answered, "Bo");

    // A question asked while news shows waits behind it: the news is not lost either.
    Frames();
    auto problem = Dialog::ShowAlert(ctx, "Info", "The profile was damaged and kept aside");
    auto asked = Dialog::ShowFieldAlert(ctx, "Type your nickname", "Nickname:");
    Frames();
    ASSERT_TRUE(problem && asked);
    EXPECT_TRUE(problem->object().ActiveInHierarchy());
    EXPECT_FALSE(asked->object().ActiveInHierarchy());
    Okay(*problem)->Click();
    Frames();
    EXPECT_TRUE(asked->object().ActiveInHierarchy());
    // Clears the question still showing, so that the next case starts with no dialog.
    Dialog::DestroyOpenedDialogs(ctx);
    Frames();

    // A newer question replaces one set aside, and destroying the dialogs takes both.
    auto first = Dialog::ShowFieldAlert(ctx, "Hey", "first");
    Dialog::ShowAlert(ctx, "Info", "news");
    auto second = Dialog::ShowFieldAlert(ctx, "Hey", "second");
    Frames();
    EXPECT_TRUE(first.Missing());
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->object().ActiveInHierarchy()) << "behind the news, in the first one's place";
    Dialog::ShowAlert(ctx, "Info", "more news");
    Dialog::DestroyOpenedDialogs(ctx);
    Frames(2);
    // The true includes inactive objects; Open() would be empty even if the waiting question had
    // been left behind.
    EXPECT_TRUE(ctx.FindObjectsOfType<Dialog>(true).empty()) << "the one set aside goes too";
}

TEST_F(DialogTest, TheBackKeyAnswersAPlainDialogAsOkayDoesButNotAQuestion) {
    int calls = 0;
    auto info = Dialog::ShowAlert(ctx, "Info", "Host left", [&](Dialog&) { ++calls; });
    // The key is down for one frame and up for the next, so each call is one whole press and a
    // later call starts from a released key.
    auto press = [&] {
        ctx.input().SetKey("Escape", true);
        Frames();
        ctx.input().SetKey("Escape", false);
        Frames();
    };
    press();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(info.Missing());

    auto question = Dialog::ShowFieldAlert(ctx, "Type your nickname", "Nickname:");
    press();
    EXPECT_TRUE(question) << "a question waits for its answer";
    EXPECT_TRUE(question->object().ActiveInHierarchy());
}

TEST_F(DialogTest, ADialogShowsOverTheLevelUpPanelWhichWaitsForDialogs) {
    bs::GameObject* panel = ctx.CreateObject("LevelUp", ctx.Find("Canvas"));
    // The tag alone makes the panel count for AnyShowing. It has no Dialog component, so Showing,
    // which hands back a Dialog, gives null once the news is closed.
    panel->AddComponent<MultiTag>()->AddTag(Dialog::TAG_MODAL_PANEL);
    auto news = Dialog::ShowAlert(ctx, "Next Disaster", "Flood ");
    ASSERT_TRUE(news);
    Frames(3);
    EXPECT_TRUE(news->object().ActiveInHierarchy()) << "the news does not wait for the level-up";
    EXPECT_EQ(Dialog::Showing(ctx), news.Get());
    Okay(*news)->Click();
    Frames();
    EXPECT_EQ(Dialog::Showing(ctx), nullptr);
    EXPECT_TRUE(Dialog::AnyShowing(ctx)) << "the level-up panel still counts as modal";
}

TEST_F(DialogTest, OkayRunsTheCallbackOnceAndADialogItOpensStaysOpen) {
    int calls = 0;
    bs::Ref<Dialog> next;
    auto first = Dialog::ShowAlert(ctx, "Next Disaster", "Flood ", [&](Dialog& d) {
        ++calls;
        EXPECT_EQ(d.title, "Next Disaster");
        // Opened while the first dialog's object still exists, so closing the first must take only
        // itself along. Were the second click to get through, calls would reach 2 and another
        // alert would replace this one.
        next = Dialog::ShowAlert(ctx, "Info", "after");
    });
    ASSERT_TRUE(first);
    bs::Button* okay = Okay(*first);
    okay->Click();
    okay->Click();  // the dialog is still there until the frame ends
    EXPECT_EQ(calls, 1);
    // Between the click and the frame's end the reference is still valid, and Closed is what tells
    // a finished dialog from an open one.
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
            typed = field.text;
            // The field is part of the dialog, so its text can be read only while the dialog
            // exists; this records that the callback comes before the close.
            dialogAliveInCallback = dialog.object().ActiveInHierarchy();
        });
    ASSERT_TRUE(d);
    EXPECT_EQ(ChildText(*d, 1), "Type your nickname");
    auto* field = d->object().transform().Child(2)->Object().GetComponent<bs::InputField>();
    ASSERT_NE(field, nullptr);
    field->SetText("Bob");
    Okay(*d)->Click();
    EXPECT_EQ(typed, "Bob");
    EXPECT_TRUE(dialogAliveInCallback);
    Frames();
    EXPECT_TRUE(d.Missing());
}

TEST_F(DialogTest, NoCanvasMeansNoDialogAndNoCrash) {
    // Switching the canvas off is enough to make it count as absent.
    ctx.Find("Canvas")->SetActive(false);
    EXPECT_TRUE(Dialog::ShowAlert(ctx, "Info", "lost").Missing());
    EXPECT_TRUE(Dialog::ShowFieldAlert(ctx, "Hey", "lost").Missing());
    EXPECT_TRUE(LoggedStartingWith("dialog: no \"Canvas\""));
    // A dialog that could not be made must not leave the line that reports a shown one.
    EXPECT_EQ(Logged("dialog: Info / lost"), 0);
}

TEST_F(DialogTest, PopsFromBelowItsSizeOverItAndSettles) {
    auto d = Dialog::ShowAlert(ctx, "Info", "pop");
    ASSERT_TRUE(d);
    bs::Transform& t = d->object().transform();
    // Read before any frame has run: the starting scale is set on creation, so the dialog is never
    // drawn at full size first.
    EXPECT_NEAR(t.LocalScale().x, 0.9f, 1e-5f);
    float largest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        Frames();
        // Sampled after each of 120 frames, two seconds in all, so the peak of 1.1 has to be
        // present at the end of some frame, not just passed between two.
        largest = std::max(largest, t.LocalScale().x);
    }
    EXPECT_NEAR(largest, 1.1f, 1e-4f);
    EXPECT_NEAR(t.LocalScale().x, 1.0f, 1e-5f);
    EXPECT_EQ(t.LocalScale().y, t.LocalScale().x);
    // Scale of a canvas that matches width or height.
    EXPECT_FLOAT_EQ(DialogAnimation::GetScale(2560, 1440, {1280, 720}, 0.5f), 2.0f);
    // The width ratio is 640/1280 = 0.5 and the height ratio 1440/720 = 2; a match of 0 takes the
    // width alone, giving 0.5. In the case above both ratios are 2, so the halfway match gives 2
    // as well.
    EXPECT_FLOAT_EQ(DialogAnimation::GetScale(640, 1440, {1280, 720}, 0.0f), 0.5f);
}

}  // namespace
