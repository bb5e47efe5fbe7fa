#pragma once
// The room's players out of its limit ("3/4"), once a second.

#include "core/Interval.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class RoomPlayersText : public bs::Component {
public:
    bs::Ref<Norrin::Timers::Interval> updateInterval;

    void OnStart() override;
    void OnDestroy() override;
    void Refresh();
};
