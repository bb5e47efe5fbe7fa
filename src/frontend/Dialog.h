#pragma once
// The one modal dialog of the game: a title, a message and an okay button,
// or the same with an input field. Opening a dialog closes every open one.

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

    std::string title;
    std::string message;

    // Both return the new dialog, or a missing Ref (and a log line) when there is no
    // "Canvas" or the template cannot be built. A callback that is not set is skipped.
    static bs::Ref<Dialog> ShowAlert(bs::Context& ctx, const std::string& title, const std::string& message,
                                     OnDialogOkayClick onDialogOkayClick = {});
    static bs::Ref<Dialog> ShowFieldAlert(bs::Context& ctx, const std::string& title,
                                          const std::string& message,
                                          OnFieldDialogOkayClick onFieldDialogOkayClick = {});
    static void DestroyOpenedDialogs(bs::Context& ctx);
    static void PutDialogTag(Dialog& dialog);

    // True once okay was pressed: the dialog is on its way out.
    bool Closed() const { return closed_; }

private:
    // Builds the template under "Canvas" with its texts set; nullptr when it cannot.
    static Dialog* Open(bs::Context& ctx, const char* resource, const std::string& title,
                        const std::string& message);
    // Hands the new dialog over: older dialogs go, the new one is tagged and logged.
    static bs::Ref<Dialog> Replace(Dialog& dialog);
    void BindOkay(bs::Button& okay, std::function<void(Dialog&)> action);

    bool closed_ = false;
};
