#pragma once
// Mixes the playing sounds of one client into mono samples.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace bs::audio {

class Mixer {
public:
    // The player's volumes, out of 1: every sound, and on top of it the sounds of the world
    // (effect voices); the interface's own sounds follow only the first.
    float masterVolume = 1.0f;
    float effectsVolume = 1.0f;

    // A voice id (never 0).
    uint64_t Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop, bool effect = false);
    // What a voice is heard at, its own volume times the player's (0 for one that is not playing).
    float Heard(uint64_t voice) const;
    void Stop(uint64_t voice);
    void SetVolume(uint64_t voice, float volume);
    bool IsPlaying(uint64_t voice) const;
    // A playing voice's volume; 0 for one that is not playing.
    float Volume(uint64_t voice) const;
    size_t VoiceCount() const { return voices_.size(); }
    // Adds `count` samples of every voice into out (resized), clipped to [-1, 1];
    // voices that run out end, looping ones start over.
    void Mix(std::vector<float>& out, size_t count);

private:
    struct Voice {
        uint64_t id;
        std::shared_ptr<const AudioClip> clip;
        size_t position = 0;
        float volume = 1;
        bool loop = false;
        bool effect = false;
    };
    float Gain(const Voice& v) const { return v.volume * masterVolume * (v.effect ? effectsVolume : 1.0f); }
    std::vector<Voice> voices_;
    uint64_t nextId_ = 1;
};

}  // namespace bs::audio
