#pragma once
// A reward announced on screen: copies of a heads-up icon fly from a point to that icon, and the
// counter text beside it pops each time one arrives. One effect is created per reward.

#include <functional>
#include <string>

#include <glm/vec3.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

namespace bs {
class Context;
class Transform;
}  // namespace bs
namespace bs::audio {
class AudioSource;
}

class EarnChestCoinsEffect : public bs::Component {
public:
    using Action = std::function<void()>;

    bs::Ref<bs::GameObject> coinObject;  // the icon that the particles copy and fly to
    bs::Ref<bs::GameObject> textObject;  // the counter text that pops on each arrival
    int particleNumber = 10;
    bool test = false;  // plays a test effect when it first becomes active
    Action eventOnStartAnimation = [] {};
    Action eventOnParticleEnterCoins = [] {};
    std::string audioClipDestroy;                 // sound of each arrival in the test effect
    bs::Ref<bs::audio::AudioSource> audioSource;  // holds audioClipDestroy

    // A new effect object under parent at position (world), playing at once.
    static bs::Ref<EarnChestCoinsEffect> StartEffect(bs::Context& ctx, const glm::vec3& position,
                                                     Action eventOnStartAnimation,
                                                     Action eventOnParticleEnterCoins,
                                                     bs::GameObject* coinObject, bs::GameObject* textObject,
                                                     bs::Transform* parent, int particleNumber);
    // Plays this effect from its own position.
    void StartEffect();

    void OnStart() override;

    // The speed of particle i: later particles are faster and catch up with the earlier ones.
    static float ParticleSpeed(int i);

private:
    void LaunchParticle(bs::GameObject& holder, int i);
};
