/*
 * Holds the playing voices in one list, which Play appends to and Mix advances, sums and prunes.
 * Callers keep only an id, so a voice that has ended is simply not found: Stop and SetVolume then
 * do nothing, and the queries return 0 or false.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>

namespace bs::audio {

uint64_t Mixer::Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop, bool effect) {
    // An empty clip must not become a voice: a looping one would make Mix rewind to 0 and read a
    // sample that does not exist.
    if (!clip || clip->samples.empty()) return 0;
    uint64_t id = nextId_++;
    voices_.push_back(Voice{id, std::move(clip), 0, std::clamp(volume, 0.0f, 1.0f), loop, effect});
    return id;
}

float Mixer::Heard(uint64_t voice) const {
    for (const Voice& v : voices_)
        if (v.id == voice) return Gain(v);
    return 0.0f;
}

void Mixer::Stop(uint64_t voice) {
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; }),
        voices_.end());
}

void Mixer::SetVolume(uint64_t voice, float volume) {
    for (Voice& v : voices_)
        if (v.id == voice) v.volume = std::clamp(volume, 0.0f, 1.0f);
}

float Mixer::Volume(uint64_t voice) const {
    for (const Voice& v : voices_)
        if (v.id == voice) return v.volume;
    return 0.0f;
}

bool Mixer::IsPlaying(uint64_t voice) const {
    return voice &&
           std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
}

void Mixer::Mix(std::vector<float>& out, size_t count) {
    out.assign(count, 0.0f);
    for (Voice& v : voices_) {
        const auto& s = v.clip->samples;
        const float gain = Gain(v);
        for (size_t i = 0; i < count; ++i) {
            if (v.position >= s.size()) {
                if (!v.loop) break;
                v.position = 0;
            }
            out[i] += s[v.position++] * gain;
        }
    }
    // Clipping waits until all voices are summed: 0.8 + 0.7 - 0.6 gives 0.9, whereas clipping
    // after each voice would give 0.4.
    for (float& x : out) x = std::clamp(x, -1.0f, 1.0f);
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(),
                       [](const Voice& v) { return !v.loop && v.position >= v.clip->samples.size(); }),
        voices_.end());
}

}  // namespace bs::audio
