#pragma once
// The logo scene: shows the logo for 8.167 s, then the loading scene.

#include "platform/engine/Component.h"

class LogoScript : public bs::Component {
public:
    static constexpr double kSeconds = 8.167;

    void OnStart() override;
    void LoadMainMenu();

private:
    bs::Routine WaitThenLoad();
};
