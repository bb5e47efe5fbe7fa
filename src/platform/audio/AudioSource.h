#pragma once
// Plays a clip by name ("thunder") through the client's sound system. With
// no sound system in the client every call is accepted and nothing plays.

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

    void OnEnable() override;
    void OnDisable() override { Stop(); }

    // Starts the clip from its beginning (a playing one starts over).
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Another clip on top of whatever plays, to its end (a shot, a coin).
    void PlayOneShot(const std::string& clipName, float volumeScale = 1.0f);

private:
    class AudioSystem* System() const;
    uint64_t voice_ = 0;
};

}  // namespace bs::audio
