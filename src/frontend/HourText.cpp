/*
 * Formats the current local time on a 24-hour clock, reading the clock afresh on each call.
 */
#include "frontend/HourText.h"

#include <ctime>

#include "platform/engine/ComponentRegistry.h"

BS_COMPONENT(HourText);

std::string HourText::GetHours() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%H:%M", &local);
    return buffer;
}
