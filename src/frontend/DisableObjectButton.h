#pragma once
// A button that hides objects (closes panels) when clicked.

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

class DisableObjectButton : public bs::Component {
public:
    std::vector<bs::Ref<bs::GameObject>> objectsToDisable;

    void OnStart() override;
    void DisableObjects();
};
