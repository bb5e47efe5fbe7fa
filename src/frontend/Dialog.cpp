#include "frontend/Dialog.h"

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

Dialog* Dialog::Open(bs::Context& ctx, const char* resource, const std::string& title,
                     const std::string& message) {
    bs::GameObject* canvas = ctx.Find("Canvas");
    if (!canvas) {
        ctx.log().Warn("dialog: no \"Canvas\" to show \"" + LogText::OneLine(title) + "\" on");
        return nullptr;
    }
    bs::GameObject* root = ctx.Instantiate(resource, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), canvas);
    if (!root) return nullptr;  // the engine logged why
    // A dialog sits above every heads-up canvas, so its button takes the tap before any
    // build tool or control drawn under it.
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

bs::Ref<Dialog> Dialog::Replace(Dialog& dialog) {
    bs::Context& ctx = dialog.Ctx();
    DestroyOpenedDialogs(ctx);  // the new one carries no tag yet
    PutDialogTag(dialog);
    ctx.log().Info("dialog: " + LogText::OneLine(dialog.title) + " / " + LogText::OneLine(dialog.message));
    return bs::Ref<Dialog>(&dialog);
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
    return Replace(*dialog);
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
    return Replace(*dialog);
}

void Dialog::DestroyOpenedDialogs(bs::Context& ctx) {
    MultiTag::DestroyContainingTag(ctx, TAG_DIALOG);
}

void Dialog::PutDialogTag(Dialog& dialog) {
    dialog.object().AddComponent<MultiTag>()->AddTag(TAG_DIALOG);
}
