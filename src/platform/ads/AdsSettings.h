#pragma once
// The advertising settings of one client. The application key identifies the
// game to the advertising service; it is a setting (the client's --ads-key
// flag or the BRICKSTORM_ADS_KEY variable), never a value written into the
// game code. The default below is the documented key of the local layer.

#include <string>
#include <string_view>

namespace bs {
class Context;
}

namespace bs::ads {

// How the local layer answers requests for advertisements (for headless runs and tests).
struct FillPlan {
    enum class Kind { Always, Never, Sequence };
    Kind kind = Kind::Always;
    // Sequence: one character per request, '1' loads and '0' does not; past its end nothing loads.
    std::string sequence;

    // "always", "never" or a sequence of 0 and 1 such as "0110"; false for anything else.
    static bool Parse(std::string_view text, FillPlan& out);
};

struct AdsSettings {
    static constexpr const char* kDefaultApplicationKey = "627269636b73746f726d2d6c6f63616c2d6164732d6b6579";

    std::string applicationKey = kDefaultApplicationKey;
    bool testMode = false;
    FillPlan fill;
    // How long the local layer's advertisements run (real time, not the game's scaled clock).
    float interstitialSeconds = 5.0f;
    float rewardedSeconds = 15.0f;
};

// The settings of a client (what the client program was started with).
AdsSettings& Settings(Context& ctx);

// 48 hexadecimal characters.
bool IsValidApplicationKey(std::string_view key);

}  // namespace bs::ads
