/*
 * Plays named clips through the mixer and fades them with the distance to the listener. Play
 * starts the source's one tracked voice and keeps its id in voice_, where 0 means none;
 * OnLateFrame then adjusts that voice's volume as the source or the listener moves.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace bs::audio {

BS_COMPONENT_NAMED(AudioSource, "AudioSource", [](TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnEnable", &AudioSource::playOnEnable)
        .Field("spatial", &AudioSource::spatial)
        .Field("effect", &AudioSource::effect)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
});

AudioSystem* AudioSource::System() const {
    return Ctx().GetSystem<AudioSystem>();
}

float AudioSource::Attenuation(float distance, float minDistance, float maxDistance) {
    if (distance <= minDistance) return 1.0f;
    // A range without width falls silent just past minDistance; this test also keeps the divisor
    // below from being zero.
    if (distance >= maxDistance || maxDistance <= minDistance) return 0.0f;
    // Inverse distance, as sound spreads, eased to nothing at the far limit.
    const float fade = (maxDistance - distance) / (maxDistance - minDistance);
    // With minDistance 1, maxDistance 5 and distance 4, fade is 0.25 and its root 0.5, so the
    // result is 1/4 * 0.5 = 0.125.
    return minDistance / distance * std::sqrt(fade);
}

float AudioSource::Attenuation() const {
    if (!spatial) return 1.0f;
    const AudioListener* ear = AudioListener::Current(Ctx());
    // Without an active listener there is no distance to measure, so the sound plays at full
    // volume.
    if (!ear) return 1.0f;
    return Attenuation(glm::distance(ear->transform().Position(), transform().Position()), minDistance,
                       maxDistance);
}

void AudioSource::OnLateFrame() {
    // A source that is not spatial keeps the volume computed in Play; a later change to the field
    // is heard from the next Play on.
    if (!spatial || !voice_) return;
    if (AudioSystem* sound = System(); sound && sound->mixer().IsPlaying(voice_))
        sound->mixer().SetVolume(voice_, volume * Attenuation());
}

BS_COMPONENT_NAMED(AudioListener, "AudioListener", [](TypeBuilder<AudioListener>& t) { t.Listed(); });

const AudioListener* AudioListener::Current(Context& ctx) {
    // With several active listeners, the first in the list is the ear.
    for (AudioListener* l : ctx.FindListed<AudioListener>())
        if (l->IsActiveAndEnabled()) return l;
    return nullptr;
}

void AudioSource::OnEnable() {
    if (playOnEnable) Play();
}

void AudioSource::Play() {
    AudioSystem* sound = System();
    if (!sound) return;
    // Stopping comes before the lookup, so an unknown clip name still silences what was playing.
    Stop();
    auto c = sound->Clip(clip);
    if (!c) {
        Ctx().log().Warn("AudioSource: no clip named \"" + clip + "\"");
        return;
    }
    voice_ = sound->mixer().Play(std::move(c), volume * Attenuation(), loop, effect);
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
    // The voice id is dropped: one-shots can overlap, Stop and IsPlaying do not cover them, and
    // their volume stays as computed here.
    sound->mixer().Play(std::move(c), volume * volumeScale * Attenuation(), false, effect);
}

}  // namespace bs::audio
