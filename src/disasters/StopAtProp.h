#pragma once
// A hazard that ends at the first block it touches: the shelter takes the hit,
// not whoever hides behind it. Put it after the hazard's damage volume so the
// block is hit before the hazard goes.

#include "platform/engine/Component.h"

class StopAtProp : public bs::Component {
public:
    void OnTriggerEnter(bs::Collider& other) override;
};
