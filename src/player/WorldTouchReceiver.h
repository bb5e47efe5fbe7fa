#pragma once
// A scene object that reacts to a tap on it (see WorldTouchInput).

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

class WorldTouchReceiver : public bs::Component {
public:
    bs::Event<> eventOnPointerDown;
    bs::Event<> eventOnPointerUp;
};
