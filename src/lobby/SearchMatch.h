#pragma once
// The quick-match search screen: a 0:03 clock, then a random join request every second until one
// succeeds (the gameplay scene loads) or the screen is closed, which ends the search at any moment.

#include "core/Clock.h"
#include "core/Interval.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class SearchMatch : public bs::Component {
public:
    bs::Ref<Norrin::Timers::Interval> interval;
    bs::Ref<Norrin::Timers::Clock> startSearching;

    void OnEnable() override;
    void OnDisable() override;

private:
    void BeginRequests();
};
