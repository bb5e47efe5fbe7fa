/*
 * Supplies the stored level as text, 1 when the profile has none.
 */
#include "economy/LevelText.h"

#include "economy/N_LocalPlayer.h"
#include "platform/engine/ComponentRegistry.h"

BS_COMPONENT(LevelText);

std::string LevelText::Shown() {
    return std::to_string(N_LocalPlayer::GetLevel(Ctx()));
}
