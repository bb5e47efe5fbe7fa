/*
 * Writes the current stage number into the text on its own object, from a repeating timer started
 * in OnStart and stopped in OnDestroy.
 */
#include "core/StageText.h"

#include <string>

#include "core/HudLinks.h"
#include "core/OwnedInterval.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Text.h"

BS_COMPONENT(StageText);

void StageText::OnStart() {
    interval = StartOwnedInterval(*this, &StageText::Refresh, 0.2f);
}

// The tick already skips an owner that is gone; stopping ends the timer itself.
void StageText::OnDestroy() {
    Norrin::Timers::Interval::Stop(interval);
}

void StageText::Refresh() {
    auto* text = object().GetComponent<bs::Text>();
    if (!text) return Ctx().log().Debug("StageText: no text widget on " + object().Name());
    text->text = "Stage: " + std::to_string(HudLinks::Stage(Ctx()));
}
