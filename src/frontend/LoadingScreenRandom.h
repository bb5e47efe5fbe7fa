#pragma once
// Shows one of its loading screens, chosen at random.

#include <vector>

#include "frontend/LoadinScreenLoadScene.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class LoadingScreenRandom : public bs::Component {
public:
    std::vector<bs::Ref<LoadinScreenLoadScene>> loadingScreen;

    void OnStart() override;
};
