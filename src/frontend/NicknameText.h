#pragma once
// The player's nickname, refreshed every 0.3 s (a random "Player" name while none is stored).

#include "core/Interval.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class NicknameText : public bs::Component {
public:
    bs::Ref<Norrin::Timers::Interval> updateInterval;

    void OnStart() override;
    void OnDestroy() override;
    void Refresh();
};
