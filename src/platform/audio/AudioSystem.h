#pragma once
// Sound of one client: the built-in clips, made at start-up, and a mixer fed
// to the SDL audio device at the end of each frame. Without a device
// (headless, or none found) everything works the same, silently: sounds still
// play for their length, so code that waits for them behaves alike.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/engine/System.h"

namespace bs {
class Context;
}

namespace bs::audio {

class AudioSystem : public System {
public:
    // openDevice false: never touches the sound hardware.
    AudioSystem(Context& ctx, bool openDevice);
    ~AudioSystem() override;

    void EndFrame() override;

    // nullptr when no clip has that name.
    std::shared_ptr<const AudioClip> Clip(std::string_view name) const;
    void AddClip(std::string name, std::shared_ptr<const AudioClip> clip);
    Mixer& mixer() { return mixer_; }
    bool HasDevice() const { return device_ != 0; }

private:
    Context& ctx_;
    Mixer mixer_;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;
    uint32_t device_ = 0;
    std::vector<float> mixBuffer_;
    std::vector<int16_t> deviceBuffer_;
    double owed_ = 0;  // samples of elapsed time not mixed yet (headless)
    bool paused_ = false;  // the device, while the app is in the background
};

// Adds the sound system to a client; a device that cannot open is logged and left out.
AudioSystem* CreateAudioSystem(Context& ctx, bool openDevice);

}  // namespace bs::audio
