#pragma once
// The one modal dialog of the game: a title, a message and an okay button,
// or the same with an input field. Dialogs never cover one another: one asked
// for while another is showing (or while another modal panel, tagged
// "ModalPanel", is up) waits, hidden, until the player has confirmed the one
// before it. A few wait at most; past that the oldest waiting one is dropped.

#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class Context;
class Button;
class InputField;
}  // namespace bs

class Dialog : public bs::Component {
public:
    using OnDialogOkayClick = std::function<void(Dialog& dialog)>;
    using OnFieldDialogOkayClick = std::function<void(Dialog& dialog, bs::InputField& field)>;

    // Above every heads-up canvas of the game.
    static constexpr int kDialogSortingOrder = 100;
    static constexpr const char* alertDialogRes = "AlertDialog";
    static constexpr const char* fieldDialogRes = "FieldDialog";
    static constexpr const char* TAG_DIALOG = "dialog";
    // Other panels that dialogs wait for while they are shown (the level-up panel).
    static constexpr const char* TAG_MODAL_PANEL = "ModalPanel";
    static constexpr size_t kMaxWaiting = 6;

    std::string title;
    std::string message;

    // Both return the new dialog, or a missing Ref (and a log line) when there is no
    // "Canvas" or the template cannot be built. A callback that is not set is skipped.
    static bs::Ref<Dialog> ShowAlert(bs::Context& ctx, const std::string& title, const std::string& message,
                                     OnDialogOkayClick onDialogOkayClick = {});
    static bs::Ref<Dialog> ShowFieldAlert(bs::Context& ctx, const std::string& title,
                                          const std::string& message,
                                          OnFieldDialogOkayClick onFieldDialogOkayClick = {});
    // Destroys the dialog showing and every dialog waiting behind it.
    static void DestroyOpenedDialogs(bs::Context& ctx);
    // Whether a dialog (not yet confirmed) or another modal panel is showing now.
    static bool AnyShowing(bs::Context& ctx);
    // Shows the first waiting dialog when nothing modal is showing; called every frame by the queue.
    static void ShowNextWaiting(bs::Context& ctx);
    static void PutDialogTag(Dialog& dialog);

    // True once okay was pressed: the dialog is on its way out.
    bool Closed() const { return closed_; }

private:
    // Builds the template under "Canvas" with its texts set; nullptr when it cannot.
    static Dialog* Open(bs::Context& ctx, const char* resource, const std::string& title,
                        const std::string& message);
    // Hands the new dialog over: tagged, logged, and shown now or put in the queue.
    static bs::Ref<Dialog> Present(Dialog& dialog);
    void BindOkay(bs::Button& okay, std::function<void(Dialog&)> action);

    bool closed_ = false;
};
