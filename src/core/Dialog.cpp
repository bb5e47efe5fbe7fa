#include "core/Dialog.h"

#include "core/BackButtonEvent.h"
#include "core/DialogAnimation.h"
#include "core/LogText.h"
#include "core/MultiTag.h"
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

struct DialogStatics {
    // A dialog with a field that a plain one replaced for a while.
    bs::Ref<Dialog> setAside;
};

bs::Ref<Dialog>& AsideRef(bs::Context& ctx) {
    return ctx.Global<DialogStatics>().setAside;
}

// The dialog set aside, if any, goes for good.
void DropSetAside(bs::Context& ctx) {
    bs::Ref<Dialog>& aside = AsideRef(ctx);
    if (Dialog* d = aside.Get()) ctx.Destroy(&d->object());
    aside.Reset();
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

// Lives on the canvas once a dialog was set aside, and brings it back when its turn comes.
class DialogReturn : public bs::Component {
public:
    void OnLateFrame() override { Dialog::ReturnSetAside(Ctx()); }
};
BS_COMPONENT(DialogReturn, [](bs::TypeBuilder<DialogReturn>&) {});

Dialog* Dialog::Showing(bs::Context& ctx) {
    for (MultiTag* m : MultiTag::FindMultiTagsContainingTag(ctx, TAG_DIALOG)) {
        Dialog* d = m->object().GetComponent<Dialog>();
        if (d && !d->closed_ && !d->IsDestroying() && !d->object().IsDestroying()) return d;
    }
    return nullptr;
}

bool Dialog::AnyShowing(bs::Context& ctx) {
    return Showing(ctx) || MultiTag::FindFirst(ctx, TAG_MODAL_PANEL) != nullptr;
}

void Dialog::ReturnSetAside(bs::Context& ctx) {
    bs::Ref<Dialog>& aside = AsideRef(ctx);
    Dialog* d = aside.Get();
    if (!d || d->object().IsDestroying()) {
        aside.Reset();
        return;
    }
    if (Showing(ctx)) return;
    aside.Reset();
    // Back at its own size before it pops in again.
    if (auto* pop = d->object().GetComponent<DialogAnimation>())
        d->transform().SetLocalScale(pop->realDefaultScale);
    d->object().SetActive(true);
}

Dialog* Dialog::Open(bs::Context& ctx, const char* resource, const std::string& title,
                     const std::string& message) {
    bs::GameObject* canvas = ctx.Find("Canvas");
    if (!canvas) {
        ctx.log().Warn("dialog: no \"Canvas\" to show \"" + LogText::OneLine(title) + "\" on");
        return nullptr;
    }
    bs::GameObject* root = ctx.Instantiate(resource, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), canvas);
    if (!root) return nullptr;  // the engine logged why
    // A dialog sits above every heads-up canvas (its template dims them), so its button takes
    // the tap before any build tool or control drawn under it.
    auto* layer = root->GetComponent<bs::Canvas>();
    if (!layer) layer = root->AddComponent<bs::Canvas>();
    layer->overrideSorting = true;
    layer->sortingOrder = kDialogSortingOrder;
    auto* dialog = root->AddComponent<Dialog>();
    dialog->title = title;
    dialog->message = message;
    root->AddComponent<DialogAnimation>();
    if (auto* t = ChildComponent<bs::Text>(*root, 0)) t->text = title;
    if (auto* m = ChildComponent<bs::Text>(*root, 1)) m->text = message;
    return dialog;
}

void Dialog::SetAside() {
    bs::Ref<Dialog>& aside = AsideRef(Ctx());
    if (Dialog* previous = aside.Get(); previous && previous != this) Ctx().Destroy(&previous->object());
    aside = bs::Ref<Dialog>(this);
    object().SetActive(false);
    if (bs::GameObject* canvas = object().Parent(); canvas && !canvas->GetComponent<DialogReturn>())
        canvas->AddComponent<DialogReturn>();
}

bs::Ref<Dialog> Dialog::Present(Dialog& dialog) {
    bs::Context& ctx = dialog.Ctx();
    // A question the player must answer waits behind the news; a newer question replaces an older
    // one, and news replaces news. The new dialog does not carry the tag yet: every tagged one is older.
    bool newsShowing = false;
    for (MultiTag* m : MultiTag::FindMultiTagsContainingTag(ctx, TAG_DIALOG)) {
        Dialog* older = m->object().GetComponent<Dialog>();
        const bool open = older && !older->closed_;
        if (open && dialog.field_ && !older->field_) {
            newsShowing = true;
        } else if (open && !dialog.field_ && older->field_) {
            older->SetAside();
        } else {
            ctx.Destroy(&m->object());
        }
    }
    if (dialog.field_) {
        DropSetAside(ctx);
        if (newsShowing) dialog.SetAside();
    }
    PutDialogTag(dialog);
    ctx.log().Info("dialog: " + LogText::OneLine(dialog.title) + " / " + LogText::OneLine(dialog.message));
    return bs::Ref<Dialog>(&dialog);
}

void Dialog::BindOkay(bs::Button& okay, std::function<void(Dialog&)> action) {
    action_ = std::move(action);
    bs::Ref<Dialog> self(this);
    okay.onClick.AddListener([self] {
        if (Dialog* d = self.Get()) d->Confirm();
    });
}

void Dialog::Confirm() {
    // Destruction waits for the end of the frame: a second press before then must not run the callback again.
    if (closed_) return;
    closed_ = true;
    if (action_) action_(*this);
    Ctx().Destroy(&object());
}

void Dialog::OnFrame() {
    if (closed_ || field_) return;
    if (BackButtonEvent::TakeBackPress(Ctx())) Confirm();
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
    dialog->field_ = true;
    bs::Ref<bs::InputField> fieldRef(field);
    auto callback = std::move(onFieldDialogOkayClick);
    dialog->BindOkay(*okay, [fieldRef, callback](Dialog& d) {
        if (callback && fieldRef) callback(d, *fieldRef);
    });
    return Present(*dialog);
}

void Dialog::DestroyOpenedDialogs(bs::Context& ctx) {
    MultiTag::DestroyContainingTag(ctx, TAG_DIALOG);
    DropSetAside(ctx);
}

void Dialog::PutDialogTag(Dialog& dialog) {
    dialog.object().AddComponent<MultiTag>()->AddTag(TAG_DIALOG);
}
