#pragma once
// The room's name, written once.

#include "platform/engine/Component.h"

class RoomnameText : public bs::Component {
public:
    void OnStart() override;
};
