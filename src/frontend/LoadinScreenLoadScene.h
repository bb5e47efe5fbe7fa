#pragma once
// One loading screen: after loadingTimeSeconds the black screen fades in, and once it is fully
// drawn the next scene loads.

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

class LoadinScreenLoadScene : public bs::Component {
public:
    bs::Ref<bs::GameObject> blackScreen;
    std::string sceneName = "MainMenu";
    float loadingTimeSeconds = 5.0f;

    void OnStart() override;

private:
    bs::Routine Load();
    bool BlackScreenDrawn() const;
};
