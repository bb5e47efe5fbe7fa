#pragma once
// Deactivates its object on this client, with no network call, as soon as it
// first becomes active.

#include "platform/engine/Component.h"

class DisableLocally : public bs::Component {
public:
    void OnStart() override;
};
