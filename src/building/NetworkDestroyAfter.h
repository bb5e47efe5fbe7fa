#pragma once
// Removes its networked object from the room `time` seconds after it first
// becomes active. Only the owner can, so only the owner's copy counts down;
// the room then drops the object for later joiners too, which a plain local
// destruction on every client would not.

#include "platform/engine/Component.h"

class NetworkDestroyAfter : public bs::Component {
public:
    float time = 2.0f;

    void OnStart() override;

private:
    bs::Routine DestroyLater();
};
