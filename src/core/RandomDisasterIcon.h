#pragma once
// The icon of the next disaster: it cycles through random disaster icons while
// the disaster is being drawn, then shows the one drawn. Sits on an image.

#include <string>

#include "core/Interval.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class Context;
}

class RandomDisasterIcon : public bs::Component {
public:
    bs::Ref<Norrin::Timers::Interval> interval;

    // The scene's icon, or nullptr.
    static RandomDisasterIcon* GetRandomDisasterIcon(bs::Context& ctx);

    // Shows a random icon of the disaster pool every 0.1 s until SetDisaster or StopSorting.
    void StartSorting();
    void SetDisaster(const std::string& disaster);
    void StopSorting();

    void OnDestroy() override { StopSorting(); }

private:
    void ShowIconOf(const std::string& disaster);
    void Shuffle();
};
