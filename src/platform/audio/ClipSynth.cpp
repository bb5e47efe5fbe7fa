/*
 * Renders each built-in sound from formulas at kSampleRate. SynthesizeClip() picks a recipe by
 * name; the recipe passes Render() a length, a peak level and a function giving the raw sample at
 * time t. Render() calls that function once per sample in order, then scales the result and fades
 * its ends. Recipes can therefore mix tones, noise and decays without keeping their sum within
 * [-1, 1]. Nothing is cached here, so each call makes a new clip.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/audio/AudioClip.h"

namespace bs::audio {

namespace {

constexpr float kTau = 6.2831853f;

// A small deterministic noise source, so every run sounds the same.
class Noise {
public:
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        // The top 24 bits give 0 to 2^24 - 1; dividing by 2^23 and subtracting 1 maps them to [-1,
        // 1). The low bits of such a generator are its least random.
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    uint32_t state_ = 22222u;
};

// One-pole low-pass: k near 0 keeps only the lowest sounds.
struct LowPass {
    float k, y = 0;
    // Moves y a share k of the way to x: with k = 0.25 and a steady input of 1 it gives 0.25, then
    // 0.4375. The state carries over, so samples must come in order.
    float operator()(float x) { return y += k * (x - y); }
};

using Voice = std::function<float(float t, Noise& noise)>;

std::shared_ptr<const AudioClip> Render(float seconds, float gain, const Voice& voice) {
    auto clip = std::make_shared<AudioClip>();
    const int n = static_cast<int>(seconds * kSampleRate);
    clip->samples.resize(static_cast<size_t>(n));
    Noise noise;
    // Starts above zero so that a silent voice does not divide by zero below.
    float peak = 1e-6f;
    for (int i = 0; i < n; ++i) {
        float s = voice(static_cast<float>(i) / kSampleRate, noise);
        clip->samples[static_cast<size_t>(i)] = s;
        peak = std::max(peak, std::abs(s));
    }
    // Every sound peaks at the same level; the fades at both ends avoid clicks.
    const int fade = std::min(n / 2, kSampleRate / 200);
    for (int i = 0; i < n; ++i) {
        // Zero at the first and last sample, 1 in between; max(1, fade) covers clips too short to
        // have a fade.
        float edge = std::min({1.0f, static_cast<float>(i) / std::max(1, fade),
                               static_cast<float>(n - 1 - i) / std::max(1, fade)});
        // A raw peak of 1.3 with gain 0.8 multiplies every sample by about 0.62.
        clip->samples[static_cast<size_t>(i)] *= gain / peak * edge;
    }
    return clip;
}

float Decay(float t, float rate) {
    return std::exp(-t * rate);
}

std::shared_ptr<const AudioClip> Block() {
    // A wooden knock: a falling low tone and a short tap of noise.
    return Render(0.18f, 0.8f, [](float t, Noise& n) {
        // Pitch is the slope of the phase, 180 - 600t, so the tone falls from 180 Hz to 72 Hz at
        // 0.18 s.
        float tone = std::sin(kTau * (180.0f - 300.0f * t) * t);
        return (tone * 0.8f + n.Next() * 0.5f * Decay(t, 90)) * Decay(t, 28);
    });
}

std::shared_ptr<const AudioClip> BoxDestroyed() {
    LowPass crunch{0.25f};
    // The filter is captured by value and the lambda is mutable, so its state lives from sample to
    // sample within this one render.
    return Render(0.45f, 0.85f, [crunch](float t, Noise& n) mutable {
        float grit = crunch(n.Next()) * Decay(t, 9);
        float thud = std::sin(kTau * 70.0f * t) * Decay(t, 16);
        return grit + thud * 0.7f;
    });
}

std::shared_ptr<const AudioClip> Thunder() {
    LowPass rumble{0.02f}, crack{0.3f};
    return Render(2.6f, 0.95f, [rumble, crack](float t, Noise& n) mutable {
        // One draw feeds both filters, so the rumble and the crack come from the same noise.
        float x = n.Next();
        float swell = std::min(1.0f, t * 8.0f) * Decay(t, 1.4f) * (0.75f + 0.25f * std::sin(kTau * 1.7f * t));
        // So low a filter leaves little of the noise; the factor 6 brings the rumble back up
        // beside the crack.
        return rumble(x) * 6.0f * swell + crack(x) * Decay(t, 12.0f);
    });
}

std::shared_ptr<const AudioClip> Splash() {
    LowPass water{0.35f};
    return Render(0.6f, 0.8f, [water](float t, Noise& n) mutable {
        // The wobble multiplies the whole of t, so the pitch swings wider as the splash goes on.
        float bubbles = std::sin(kTau * (600.0f + 400.0f * std::sin(kTau * 13.0f * t)) * t) * 0.15f;
        return (water(n.Next()) + bubbles) * std::min(1.0f, t * 60.0f) * Decay(t, 6);
    });
}

std::shared_ptr<const AudioClip> Wind() {
    LowPass low{0.04f}, band{0.1f};
    // Whole cycles of the gusts, so the clip loops without a seam.
    return Render(3.0f, 0.6f, [low, band](float t, Noise& n) mutable {
        float x = band(n.Next()) - low(n.Next());
        // One and two cycles in 3 s; the gust factor stays positive.
        return x * (0.6f + 0.4f * std::sin(kTau * t / 3.0f) * std::sin(kTau * t * 2.0f / 3.0f));
    });
}

std::shared_ptr<const AudioClip> Shot() {
    LowPass body{0.5f};
    return Render(0.25f, 0.9f, [body](float t, Noise& n) mutable {
        return body(n.Next()) * Decay(t, 30) + std::sin(kTau * 110.0f * t) * Decay(t, 40) * 0.8f;
    });
}

std::shared_ptr<const AudioClip> Coin() {
    // Two bright notes, the second a fourth above the first.
    return Render(0.35f, 0.7f, [](float t, Noise&) {
        float f = t < 0.08f ? 988.0f : 1319.0f;
        // Restarts the decay at the second note: the level has dropped to about 0.49 by 0.08 s and
        // jumps back to 1.
        float since = t < 0.08f ? t : t - 0.08f;
        return (std::sin(kTau * f * t) + 0.3f * std::sin(kTau * 2 * f * t)) * Decay(since, 9);
    });
}

}  // namespace

const std::vector<std::string>& BuiltInClipNames() {
    // A name added here needs a branch in SynthesizeClip(), or AudioSystem stores a null clip
    // under it.
    static const std::vector<std::string> names = {
        "sound_block", "sound_box_destroyed", "thunder", "splash", "wind", "shot", "coin"};
    return names;
}

std::shared_ptr<const AudioClip> SynthesizeClip(std::string_view name) {
    if (name == "sound_block") return Block();
    if (name == "sound_box_destroyed") return BoxDestroyed();
    if (name == "thunder") return Thunder();
    if (name == "splash") return Splash();
    if (name == "wind") return Wind();
    if (name == "shot") return Shot();
    if (name == "coin") return Coin();
    return nullptr;
}

}  // namespace bs::audio
