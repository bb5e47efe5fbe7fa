/*
 * Writes the stored nickname into the Text on the same object, once at start so the first interval
 * isn't spent waiting, then repeatedly until OnDestroy stops the timer.
 */
#include "frontend/NicknameText.h"

#include "core/OwnedInterval.h"
#include "economy/SharedPrefsManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/Text.h"

BS_COMPONENT(NicknameText);

void NicknameText::OnStart() {
    Refresh();
    updateInterval = StartOwnedInterval(*this, &NicknameText::Refresh, 0.3f);
}

void NicknameText::OnDestroy() {
    Norrin::Timers::Interval::Stop(updateInterval);
}

void NicknameText::Refresh() {
    if (auto* text = object().GetComponent<bs::Text>()) text->text = SharedPrefsManager::Nickname(Ctx());
}
