#pragma once
// The logo scene: shows the logo for 8.167 s, then the loading scene. From the second start of
// a profile on, a tap anywhere goes there at once.

#include "platform/engine/Component.h"

class LogoScript : public bs::Component {
public:
    static constexpr double kSeconds = 8.167;
    // Set in the profile once the logo has been shown.
    static constexpr const char* PROPERTY_LOGO_SEEN = "property_logo_seen";

    void OnStart() override;
    void OnFrame() override;
    void LoadMainMenu();

private:
    bs::Routine WaitThenLoad();

    bool skippable_ = false;
    bool leaving_ = false;
};
