/*
 * Keeps clips by name and, at the end of each frame, turns the mixer's voices into samples. With
 * an open device, EndFrame tops up a short SDL queue; without one it mixes as many samples as game
 * time has passed and discards them, so voices still end. Both paths stop while the application is
 * in the background.
 */
#include "platform/audio/AudioSystem.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/engine/Application.h"
#include "platform/engine/Context.h"

namespace bs::audio {

namespace {
// Enough queued ahead to ride out a slow frame, little enough to feel immediate.
constexpr size_t kQueueAhead = kSampleRate / 10;
}  // namespace

AudioSystem::AudioSystem(Context& ctx, bool openDevice) : ctx_(ctx) {
    for (const std::string& name : BuiltInClipNames()) clips_[name] = SynthesizeClip(name);
    if (!openDevice) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ctx_.log().Warn(std::string("no sound: ") + SDL_GetError());
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    // No callback is set, so SDL plays what is queued; allowing no format changes (the last 0)
    // makes SDL convert for the hardware, and queued data stays mono 16-bit.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        ctx_.log().Warn(std::string("no sound device: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL opens a device paused; without this the queue would never drain.
    SDL_PauseAudioDevice(device_, 0);
}

AudioSystem::~AudioSystem() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<const AudioClip> AudioSystem::Clip(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

void AudioSystem::AddClip(std::string name, std::shared_ptr<const AudioClip> clip) {
    // Replaces a clip of the same name; voices already playing hold their own pointer and finish
    // the old one.
    clips_[std::move(name)] = std::move(clip);
}

void AudioSystem::EndFrame() {
    // In the background sound waits where it was, on the device and in game time alike.
    const bool background = Application::Of(ctx_).inBackground;
    if (device_ && background != paused_) {
        paused_ = background;
        if (paused_) SDL_ClearQueuedAudio(device_);
        SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
    }
    if (background) return;
    if (device_) {
        // SDL counts bytes, the mixer samples. With 0.04 s still queued, 0.06 s is mixed to refill
        // the tenth of a second.
        const size_t queued = SDL_GetQueuedAudioSize(device_) / sizeof(int16_t);
        if (queued >= kQueueAhead) return;
        mixer_.Mix(mixBuffer_, kQueueAhead - queued);
        deviceBuffer_.resize(mixBuffer_.size());
        std::transform(mixBuffer_.begin(), mixBuffer_.end(), deviceBuffer_.begin(),
                       [](float x) { return static_cast<int16_t>(x * 32767.0f); });
        SDL_QueueAudio(device_, deviceBuffer_.data(),
                       static_cast<Uint32>(deviceBuffer_.size() * sizeof(int16_t)));
        return;
    }
    // Silent: sounds play out in game time, as fast as the clock runs.
    owed_ += ctx_.time().DeltaTime() * kSampleRate;
    // Of 800.6 owed samples, 800 are mixed and 0.6 carries over, so rounding does not add up to a
    // lag.
    auto count = static_cast<size_t>(owed_);
    owed_ -= static_cast<double>(count);
    if (count > 0) mixer_.Mix(mixBuffer_, count);
}

AudioSystem* CreateAudioSystem(Context& ctx, bool openDevice) {
    return ctx.AddSystem<AudioSystem>(ctx, openDevice);
}

}  // namespace bs::audio
