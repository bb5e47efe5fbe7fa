#pragma once
// Particles for splashes, smoke, sparks and explosions: soft round sprites
// that face the camera, fly out along a cone, fall by gravity and fade from
// a start to an end colour and size over their lifetime. An emitter that
// scales with its object draws sizes, speeds, the birth radius and the fall
// that much larger (the largest axis of its own scale).

#include <cstdint>
#include <random>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/engine/Component.h"

namespace bs::render {

struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0;
    float lifetime = 1;
    float scale = 1;  // the emitter's scale when it was born
    // A particle ends when it falls below this height (rain on a roof); unset: never.
    float floor = -1e30f;
    bool floorKnown = false;  // set by whoever measured the floor
};

class ParticleEmitter : public Component {
public:
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float startSize = 0.3f;
    float endSize = 0.1f;
    float lifetime = 1.5f;     // seconds, each particle
    float speed = 3.0f;        // units per second at birth
    float speedJitter = 0.3f;  // fraction of speed varied at random
    float spread = 25.0f;      // half-angle in degrees of the cone around direction; 180: all round
    glm::vec3 direction{0.0f, 1.0f, 0.0f};  // in the object's space
    float shapeRadius = 0.0f;               // particles are born within this distance of the object
    float gravity = 0.0f;                   // 1: falls as a dropped stone
    float drag = 0.0f;                      // fraction of velocity lost per second
    float rate = 10.0f;                     // particles per second while emitting
    int burst = 0;                          // particles at once when it starts playing
    float duration = 0.0f;                  // seconds of emission; 0: until stopped
    bool playOnEnable = true;
    bool additive = false;  // glowing sparks add light instead of covering
    int maxParticles = 500;
    // Off by default: effects placed at the size of what they meet (splashes on the ground,
    // the walls) would otherwise grow to fill the screen.
    bool scaleWithObject = false;

    void OnEnable() override;
    void OnFrame() override;

    void Play();
    // Stops emitting; living particles run out their lifetimes.
    void Stop() { emitting_ = burstPending_ = false; }
    void Clear() { particles_.clear(); }
    void Emit(int count);
    bool IsEmitting() const { return emitting_; }
    // Particles alive, or more to come.
    bool IsAlive() const { return !particles_.empty() || burstPending_ || (emitting_ && rate > 0); }
    const std::vector<Particle>& Particles() const { return particles_; }
    // For effects that shape their particles (a floor under each falling drop).
    std::vector<Particle>& MutableParticles() { return particles_; }
    // A particle's colour and size at its age.
    glm::vec4 ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    // Advances every particle and the emission by dt seconds.
    void Simulate(float dt);
    // How much larger than its fields say the effect is drawn: the largest axis of the local scale
    // when it scales with its object, else 1.
    float ScaleFactor() const;

private:
    float Random01();

    std::vector<Particle> particles_;
    std::minstd_rand rng_{1u};
    bool seeded_ = false;
    bool emitting_ = false;
    bool burstPending_ = false;  // fields set right after adding the emitter still count
    float emitted_ = 0;          // fractional particles owed by the rate
    float playTime_ = 0;
};

}  // namespace bs::render
