#pragma once
// The player's deaths (child 0) and survived disasters (child 1), refreshed every 0.3 s.

#include "core/Interval.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class DetailsText : public bs::Component {
public:
    bs::Ref<Norrin::Timers::Interval> updateInterval;

    void OnStart() override;
    void OnDestroy() override;
    void Refresh();
};
