#pragma once
// The one modal dialog of the game: a title, a message and an okay button,
// or the same with an input field. One dialog shows at a time and the newest
// wins: a new announcement replaces the one showing, so that news never waits
// behind a message nobody confirmed. A dialog with a field (a question the
// player must answer) steps aside for a plain one, or waits behind one showing,
// instead of being lost, and comes back once no plain dialog is left. The back key answers a plain dialog
// as its okay does.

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
    // Other modal panels (the level-up panel): shown under a dialog, and waiting for one to close.
    static constexpr const char* TAG_MODAL_PANEL = "ModalPanel";

    std::string title;
    std::string message;

    // Both return the new dialog, or a missing Ref (and a log line) when there is no
    // "Canvas" or the template cannot be built. A callback that is not set is skipped.
    static bs::Ref<Dialog> ShowAlert(bs::Context& ctx, const std::string& title, const std::string& message,
                                     OnDialogOkayClick onDialogOkayClick = {});
    static bs::Ref<Dialog> ShowFieldAlert(bs::Context& ctx, const std::string& title,
                                          const std::string& message,
                                          OnFieldDialogOkayClick onFieldDialogOkayClick = {});
    // Destroys the dialog showing and one set aside behind it.
    static void DestroyOpenedDialogs(bs::Context& ctx);
    // The dialog showing now and not yet confirmed, or nullptr.
    static Dialog* Showing(bs::Context& ctx);
    // Whether such a dialog or another modal panel is showing now.
    static bool AnyShowing(bs::Context& ctx);
    // Brings a dialog with a field back once no plain dialog is showing; called every frame.
    static void ReturnSetAside(bs::Context& ctx);
    static void PutDialogTag(Dialog& dialog);

    // True once okay was pressed: the dialog is on its way out.
    bool Closed() const { return closed_; }
    bool HasField() const { return field_; }
    // What okay does: the callback once, then the dialog goes.
    void Confirm();

    // The back key answers a plain dialog.
    void OnFrame() override;

private:
    // Builds the template under "Canvas" with its texts set; nullptr when it cannot.
    static Dialog* Open(bs::Context& ctx, const char* resource, const std::string& title,
                        const std::string& message);
    // Hands the new dialog over: older dialogs make way, then it is tagged and logged.
    static bs::Ref<Dialog> Present(Dialog& dialog);
    void BindOkay(bs::Button& okay, std::function<void(Dialog&)> action);
    // Hides this dialog with a field until no plain dialog is left (it replaces one set aside before).
    void SetAside();

    std::function<void(Dialog&)> action_;
    bool closed_ = false;
    bool field_ = false;
};
