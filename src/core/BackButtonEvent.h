#pragma once
// The back key (Escape, which is the phone's back button too) runs backEvent while the observed
// object is active ("Active") or inactive ("Inactive"). While a dialog shows the key is the dialog's.

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

class BackButtonEvent : public bs::Component {
public:
    bs::Event<> backEvent;
    bs::Ref<bs::GameObject> observedObject;
    std::string observeMode = "Active";

    // Whether the back key went down this frame and nothing has answered it yet; true claims
    // the press, so that one press steps back once.
    static bool TakeBackPress(bs::Context& ctx);

    void OnFrame() override;
};
