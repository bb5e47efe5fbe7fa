#pragma once
// Small texts about the room the player is in.

#include "core/Interval.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

// The room's players out of its limit ("3/4"), once a second.
class RoomPlayersText : public bs::Component {
public:
    bs::Ref<Norrin::Timers::Interval> updateInterval;

    void OnStart() override;
    void OnDestroy() override;
    void Refresh();
};

// The room's name, written once.
class RoomnameText : public bs::Component {
public:
    void OnStart() override;
};
