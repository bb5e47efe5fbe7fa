#pragma once
// Captions for the hazards' sounds, for a player who plays without sound: while the "Captions"
// setting is on, a short line for each hazard heard now. A sound that plays once (thunder) keeps
// its line for a few seconds; a sound that goes on (the wave, the UFO's hum, the blizzard's wind)
// keeps it for as long as it is heard.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/engine/Component.h"

namespace bs::audio {
class AudioSource;
}

class SoundCaptions : public bs::Component {
public:
    static constexpr double kHold = 3.0;  // seconds a line of a sound that played once stays

    // The caption of what a source plays ("" for a sound without one).
    static std::string CaptionOf(const bs::audio::AudioSource& source);
    // The lines shown now, one per line ("" when none).
    const std::string& Shown() const { return shown_; }

    void OnStart() override;
    void OnFrame() override;

private:
    void Show(const std::string& text);

    std::map<std::string, double> heldUntil_;  // the lines of sounds that played once
    std::set<uint64_t> seen_;                  // voices already captioned
    std::string shown_;
};
