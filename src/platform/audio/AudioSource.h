#pragma once
// Plays a clip by name ("thunder") through the client's sound system. With
// no sound system in the client every call is accepted and nothing plays.
// A spatial source is heard from where it stands: full within minDistance
// of the client's listener, fading with distance, silent past maxDistance.
// Without a listener in the scene every source plays at its own volume.

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

namespace bs::audio {

class AudioSource : public Component {
public:
    std::string clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnEnable = false;
    bool spatial = true;
    // A sound of the game (a hazard, a shot, a block): it follows the player's effects volume as
    // well as the overall one. The interface's own sounds set it false.
    bool effect = true;
    float minDistance = 6.0f;
    float maxDistance = 90.0f;

    void OnEnable() override;
    void OnDisable() override { Stop(); }
    // Follows the listener and this source as they move.
    void OnLateFrame() override;

    // The share of its volume a source at `distance` from the listener keeps.
    static float Attenuation(float distance, float minDistance, float maxDistance);
    // This source's share now (1 when not spatial or nobody listens).
    float Attenuation() const;

    // Starts the clip from its beginning (a playing one starts over).
    void Play();
    void Stop();
    bool IsPlaying() const;
    // The mixer's voice of the clip started by Play (0 when none).
    uint64_t Voice() const { return voice_; }
    // Another clip on top of whatever plays, to its end (a shot, a coin).
    void PlayOneShot(const std::string& clipName, float volumeScale = 1.0f);

private:
    class AudioSystem* System() const;
    uint64_t voice_ = 0;
};

// Where this client hears from (the player camera); the first active one counts.
class AudioListener : public Component {
public:
    static const AudioListener* Current(Context& ctx);
};

}  // namespace bs::audio
