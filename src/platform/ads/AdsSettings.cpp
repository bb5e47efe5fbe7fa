/*
 * Checks the advertising settings that arrive as text and gives access to the settings object kept
 * in the context. Parse writes its result only on success, so a refused text leaves the caller's
 * plan untouched.
 */
#include "platform/ads/AdsSettings.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/Context.h"

namespace bs::ads {

bool FillPlan::Parse(std::string_view text, FillPlan& out) {
    if (text == "always") {
        out = FillPlan{Kind::Always, {}};
        return true;
    }
    if (text == "never") {
        out = FillPlan{Kind::Never, {}};
        return true;
    }
    // all_of holds for an empty range, so empty text needs its own test.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c == '0' || c == '1'; }))
        return false;
    out = FillPlan{Kind::Sequence, std::string(text)};
    return true;
}

AdsSettings& Settings(Context& ctx) {
    return ctx.Global<AdsSettings>();
}

bool IsValidApplicationKey(std::string_view key) {
    // The unsigned char matters: isxdigit is undefined for negative values.
    return key.size() == 48 &&
           std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

}  // namespace bs::ads
