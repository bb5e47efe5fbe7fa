#pragma once
// The shop's camera move between its previews; the previews share one view, so it has nothing to do.

#include "platform/engine/Component.h"

class ShopCameraSwitchAnimation : public bs::Component {
public:
    void StartAnimation() {}
};
