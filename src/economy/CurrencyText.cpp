/*
 * Supplies the profile's coin balance, read anew on each call, as decimal text.
 */
#include "economy/CurrencyText.h"

#include "economy/N_LocalPlayer.h"
#include "platform/engine/ComponentRegistry.h"

BS_COMPONENT(CurrencyText);

std::string CurrencyText::Shown() {
    return std::to_string(N_LocalPlayer::GetLocalCurrency(Ctx()));
}
