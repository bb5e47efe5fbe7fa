#pragma once
// A sound in memory: mono samples in [-1, 1].

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bs::audio {

constexpr int kSampleRate = 22050;

struct AudioClip {
    std::vector<float> samples;
    double Seconds() const { return static_cast<double>(samples.size()) / kSampleRate; }
};

// The game's sounds, made by code: "sound_block", "sound_box_destroyed",
// "thunder", "splash", "wind", "shot", "coin". nullptr for other names.
std::shared_ptr<const AudioClip> SynthesizeClip(std::string_view name);
const std::vector<std::string>& BuiltInClipNames();

}  // namespace bs::audio
