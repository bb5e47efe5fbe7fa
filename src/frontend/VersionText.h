#pragma once
// The application's version string, written once.

#include "platform/engine/Component.h"

class VersionText : public bs::Component {
public:
    void OnStart() override;
};
