/*
 * Hands the base class the same ExperienceText string that XPPanel shows.
 */
#include "economy/XPText.h"

#include "platform/engine/ComponentRegistry.h"

BS_COMPONENT(XPText);

std::string XPText::Shown() {
    return ExperienceText(Ctx());
}
