/*
 * Supplies the profile's gem balance, read anew on each call, as decimal text.
 */
#include "economy/GemsText.h"

#include "economy/N_LocalPlayer.h"
#include "platform/engine/ComponentRegistry.h"

BS_COMPONENT(GemsText);

std::string GemsText::Shown() {
    return std::to_string(N_LocalPlayer::GetLocalGems(Ctx()));
}
