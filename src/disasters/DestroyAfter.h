#pragma once
// Destroys its object on this client `time` seconds after it first becomes active.

#include "platform/engine/Component.h"

class DestroyAfter : public bs::Component {
public:
    float time = 1.0f;

    void OnStart() override;

private:
    bs::Routine DestroyLater();
};
