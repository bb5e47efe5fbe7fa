#pragma once
// A line with the number of players, props and current disasters, written to
// the text widget of its first child ten times a second.

#include <string>
#include <vector>

#include "core/Interval.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class GameplayInformationsPanel : public bs::Component {
public:
    std::string text = "Players: {0} / Props: {1} / Disasters: {2}";
    bool initUpdateTimer = true;

    void OnStart() override;
    void OnDestroy() override;
    // One refresh; leaves the line as it was (and logs) when the room or the driver is missing.
    void UpdateText();

    // format with "{0}", "{1}", ... replaced by the values of those indices.
    static std::string Format(const std::string& format, const std::vector<std::string>& values);

private:
    bs::Ref<Norrin::Timers::Interval> interval_;
};
