#pragma once
// The back key (Escape, which is the phone's back button too) runs backEvent while the observed
// object is active ("Active") or inactive ("Inactive").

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

    void OnFrame() override;
};
