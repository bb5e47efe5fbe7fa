#pragma once
// Destroys its object on this client, with no network call, as soon as it
// first becomes active (templates that must not live on every client).

#include "platform/engine/Component.h"

class DestroyLocally : public bs::Component {
public:
    void OnStart() override;
};
