#pragma once
// A reward waiting for its icons to fly, on the reward clock's object. The icons credit the reward as
// they arrive; if the wait is cut short (a scene change removes the clock), the whole amount is
// credited at once instead, so a reward is never lost.

#include <functional>

#include "platform/engine/Component.h"

class PendingReward : public bs::Component {
public:
    int amount = 0;
    std::function<void(int amount)> credit;

    // The icons are on their way: from now on they credit the reward.
    void Launched() { launched_ = true; }
    void OnDestroy() override;

private:
    bool launched_ = false;
};
