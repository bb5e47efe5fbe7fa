#pragma once
// Shows the match stage on its own text widget, refreshed five times a second.

#include "core/Interval.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class StageText : public bs::Component {
public:
    bs::Ref<Norrin::Timers::Interval> interval;

    void OnStart() override;
    void OnDestroy() override;

private:
    void Refresh();
};
