#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

namespace bs::audio {

BS_COMPONENT_NAMED(AudioSource, "AudioSource", [](TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnEnable", &AudioSource::playOnEnable)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
});

AudioSystem* AudioSource::System() const {
    return Ctx().GetSystem<AudioSystem>();
}

void AudioSource::OnEnable() {
    if (playOnEnable) Play();
}

void AudioSource::Play() {
    AudioSystem* sound = System();
    if (!sound) return;
    Stop();
    auto c = sound->Clip(clip);
    if (!c) {
        Ctx().log().Warn("AudioSource: no clip named \"" + clip + "\"");
        return;
    }
    voice_ = sound->mixer().Play(std::move(c), volume, loop);
}

void AudioSource::Stop() {
    if (AudioSystem* sound = System(); sound && voice_) sound->mixer().Stop(voice_);
    voice_ = 0;
}

bool AudioSource::IsPlaying() const {
    AudioSystem* sound = System();
    return sound && sound->mixer().IsPlaying(voice_);
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
    AudioSystem* sound = System();
    if (!sound) return;
    auto c = sound->Clip(clipName);
    if (!c) {
        Ctx().log().Warn("AudioSource: no clip named \"" + clipName + "\"");
        return;
    }
    sound->mixer().Play(std::move(c), volume * volumeScale, false);
}

}  // namespace bs::audio
