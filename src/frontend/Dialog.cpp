#include "frontend/Dialog.h"

#include <deque>

#include "core/LogText.h"
#include "core/MultiTag.h"
#include "frontend/DialogAnimation.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

BS_COMPONENT(Dialog, [](bs::TypeBuilder<Dialog>& t) {
    t.Field("title", &Dialog::title).Field("message", &Dialog::message);
});

namespace {

struct WaitingDialogs {
    std::deque<bs::Ref<Dialog>> waiting;
};

WaitingDialogs& Waiting(bs::Context& ctx) {
    return ctx.Global<WaitingDialogs>();
}

template <class T>
T* ChildComponent(const bs::GameObject& parent, int index) {
    bs::Transform* child = parent.transform().Child(index);
    return child ? child->Object().GetComponent<T>() : nullptr;
}

// The okay button is child 0 of the button row.
bs::Button* OkayButton(const bs::GameObject& dialog, int rowIndex) {
    bs::Transform* row = dialog.transform().Child(rowIndex);
    return row ? ChildComponent<bs::Button>(row->Object(), 0) : nullptr;
}

}  // namespace

// Lives on the canvas once a dialog had to wait, and shows the next one when the screen is free.
class DialogQueue : public bs::Component {
public:
    void OnLateFrame() override { Dialog::ShowNextWaiting(Ctx()); }
};
BS_COMPONENT(DialogQueue, [](bs::TypeBuilder<DialogQueue>&) {});

bool Dialog::AnyShowing(bs::Context& ctx) {
    for (MultiTag* m : MultiTag::FindMultiTagsContainingTag(ctx, TAG_DIALOG)) {
        const Dialog* d = m->object().GetComponent<Dialog>();
        if (!d || !d->closed_) return true;
    }
    return MultiTag::FindFirst(ctx, TAG_MODAL_PANEL) != nullptr;
}

void Dialog::ShowNextWaiting(bs::Context& ctx) {
    auto& queue = Waiting(ctx).waiting;
    while (!queue.empty() && !queue.front()) queue.pop_front();
    if (queue.empty() || AnyShowing(ctx)) return;
    Dialog* next = queue.front().Get();
    queue.pop_front();
    next->object().SetActive(true);
}

Dialog* Dialog::Open(bs::Context& ctx, const char* resource, const std::string& title,
                     const std::string& message) {
    bs::GameObject* canvas = ctx.Find("Canvas");
    if (!canvas) {
        ctx.log().Warn("dialog: no \"Canvas\" to show \"" + LogText::OneLine(title) + "\" on");
        return nullptr;
    }
    const bool wait = AnyShowing(ctx) || !Waiting(ctx).waiting.empty();
    bs::GameObject* root = ctx.Instantiate(resource, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), canvas);
    if (!root) return nullptr;  // the engine logged why
    // A dialog sits above every heads-up canvas (its template dims them), so its button takes
    // the tap before any build tool or control drawn under it.
    auto* layer = root->GetComponent<bs::Canvas>();
    if (!layer) layer = root->AddComponent<bs::Canvas>();
    layer->overrideSorting = true;
    layer->sortingOrder = kDialogSortingOrder;
    // Hidden before its pop-in animation is added, so that it pops in when its turn comes.
    if (wait) root->SetActive(false);
    auto* dialog = root->AddComponent<Dialog>();
    dialog->title = title;
    dialog->message = message;
    root->AddComponent<DialogAnimation>();
    if (auto* t = ChildComponent<bs::Text>(*root, 0)) t->text = title;
    if (auto* m = ChildComponent<bs::Text>(*root, 1)) m->text = message;
    return dialog;
}

bs::Ref<Dialog> Dialog::Present(Dialog& dialog) {
    bs::Context& ctx = dialog.Ctx();
    PutDialogTag(dialog);
    ctx.log().Info("dialog: " + LogText::OneLine(dialog.title) + " / " + LogText::OneLine(dialog.message));
    bs::Ref<Dialog> ref(&dialog);
    if (dialog.object().ActiveSelf()) return ref;
    auto& queue = Waiting(ctx).waiting;
    queue.push_back(ref);
    if (bs::GameObject* canvas = dialog.object().Parent(); canvas && !canvas->GetComponent<DialogQueue>())
        canvas->AddComponent<DialogQueue>();
    while (queue.size() > kMaxWaiting) {
        if (Dialog* oldest = queue.front().Get()) {
            // A client nobody watches (headless) fills the queue with every announcement; for
            // it this is routine, and a player away from the screen loses only old news.
            ctx.log().Debug("dialog dropped unseen: " + LogText::OneLine(oldest->title));
            ctx.Destroy(&oldest->object());
        }
        queue.pop_front();
    }
    return ref;
}

void Dialog::BindOkay(bs::Button& okay, std::function<void(Dialog&)> action) {
    bs::Ref<Dialog> self(this);
    okay.onClick.AddListener([self, action] {
        Dialog* d = self.Get();
        // Destruction waits for the end of the frame: a second press before then must not run the callback
        // again.
        if (!d || d->closed_) return;
        d->closed_ = true;
        if (action) action(*d);
        d->Ctx().Destroy(&d->object());
    });
}

bs::Ref<Dialog> Dialog::ShowAlert(bs::Context& ctx, const std::string& title, const std::string& message,
                                  OnDialogOkayClick onDialogOkayClick) {
    Dialog* dialog = Open(ctx, alertDialogRes, title, message);
    if (!dialog) return {};
    bs::Button* okay = OkayButton(dialog->object(), 2);
    if (!okay) {
        ctx.log().Error(std::string("dialog: template \"") + alertDialogRes +
                        "\" has no okay button at child 2/0");
        ctx.Destroy(&dialog->object());
        return {};
    }
    dialog->BindOkay(*okay, std::move(onDialogOkayClick));
    return Present(*dialog);
}

bs::Ref<Dialog> Dialog::ShowFieldAlert(bs::Context& ctx, const std::string& title, const std::string& message,
                                       OnFieldDialogOkayClick onFieldDialogOkayClick) {
    Dialog* dialog = Open(ctx, fieldDialogRes, title, message);
    if (!dialog) return {};
    bs::Button* okay = OkayButton(dialog->object(), 3);
    auto* field = ChildComponent<bs::InputField>(dialog->object(), 2);
    if (!okay || !field) {
        ctx.log().Error(std::string("dialog: template \"") + fieldDialogRes +
                        "\" needs an input field at child 2 and an okay button at child 3/0");
        ctx.Destroy(&dialog->object());
        return {};
    }
    bs::Ref<bs::InputField> fieldRef(field);
    auto callback = std::move(onFieldDialogOkayClick);
    dialog->BindOkay(*okay, [fieldRef, callback](Dialog& d) {
        if (callback && fieldRef) callback(d, *fieldRef);
    });
    return Present(*dialog);
}

void Dialog::DestroyOpenedDialogs(bs::Context& ctx) {
    MultiTag::DestroyContainingTag(ctx, TAG_DIALOG);
    for (bs::Ref<Dialog>& d : Waiting(ctx).waiting)
        if (Dialog* waiting = d.Get()) ctx.Destroy(&waiting->object());
    Waiting(ctx).waiting.clear();
}

void Dialog::PutDialogTag(Dialog& dialog) {
    dialog.object().AddComponent<MultiTag>()->AddTag(TAG_DIALOG);
}
