/*
 * Writes two profile counters into child labels, once on start and then from a repeating timer
 * whose handle is kept so that OnDestroy can stop it.
 */
#include "frontend/DetailsText.h"

#include "core/OwnedInterval.h"
#include "economy/SharedPrefsManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

BS_COMPONENT(DetailsText);

namespace {
void SetChildText(bs::GameObject& parent, int child, const std::string& value) {
    // A missing child or one without a Text is skipped, so either label may be absent.
    bs::Transform* t = parent.transform().Child(child);
    if (auto* text = t ? t->Object().GetComponent<bs::Text>() : nullptr) text->text = value;
}
}  // namespace

void DetailsText::OnStart() {
    // Fills the labels right away rather than relying on the timer's first tick.
    Refresh();
    updateInterval = StartOwnedInterval(*this, &DetailsText::Refresh, 0.3f);
}

void DetailsText::OnDestroy() {
    Norrin::Timers::Interval::Stop(updateInterval);
}

void DetailsText::Refresh() {
    SetChildText(object(), 0, "Deaths: " + std::to_string(SharedPrefsManager::Deaths(Ctx())));
    SetChildText(object(), 1, "Survived: " + std::to_string(SharedPrefsManager::Survived(Ctx())));
}
