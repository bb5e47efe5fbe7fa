/*
 * Simulates the particles of one emitter on the CPU, in world space, so living ones do not follow
 * the object when it moves. OnFrame passes the frame's time to Simulate, which ages and moves the
 * particles, removes the finished ones and then calls Emit for the new ones. Play only sets the
 * state that Simulate reads on its next step. ColorOf and SizeOf derive the look from a particle's
 * age, so neither is stored.
 */
#include "platform/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

namespace bs::render {

BS_COMPONENT_NAMED(ParticleEmitter, "ParticleEmitter", [](TypeBuilder<ParticleEmitter>& t) {
    t.Field("startColor", &ParticleEmitter::startColor)
        .Field("endColor", &ParticleEmitter::endColor)
        .Field("startSize", &ParticleEmitter::startSize)
        .Field("endSize", &ParticleEmitter::endSize)
        .Field("lifetime", &ParticleEmitter::lifetime)
        .Field("speed", &ParticleEmitter::speed)
        .Field("speedJitter", &ParticleEmitter::speedJitter)
        .Field("spread", &ParticleEmitter::spread)
        .Field("direction", &ParticleEmitter::direction)
        .Field("shapeRadius", &ParticleEmitter::shapeRadius)
        .Field("gravity", &ParticleEmitter::gravity)
        .Field("drag", &ParticleEmitter::drag)
        .Field("rate", &ParticleEmitter::rate)
        .Field("burst", &ParticleEmitter::burst)
        .Field("duration", &ParticleEmitter::duration)
        .Field("playOnEnable", &ParticleEmitter::playOnEnable)
        .Field("additive", &ParticleEmitter::additive)
        .Field("maxParticles", &ParticleEmitter::maxParticles)
        .Field("scaleWithObject", &ParticleEmitter::scaleWithObject)
        .Method("Play", &ParticleEmitter::Play)
        .Method("Stop", &ParticleEmitter::Stop);
});

namespace {
// Emitters of one client draw from their own sequence, so particles never
// change what the game's random numbers are.
struct EmitterSeeds {
    // Shared by the emitters of one context; each takes a number at its first random draw.
    uint32_t next = 1;
};
constexpr float kGravity = 9.81f;
}  // namespace

float ParticleEmitter::Random01() {
    if (!seeded_) {
        // The product wraps at 32 bits and spreads neighbouring numbers far apart: emitter 1 gets
        // seed 2654435762, emitter 2 gets 1013904227. Seeding waits for the first draw, so an
        // emitter that never emits takes no number.
        rng_.seed(Ctx().Global<EmitterSeeds>().next++ * 2654435761u + 1u);
        seeded_ = true;
    }
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_);
}

void ParticleEmitter::OnEnable() {
    if (playOnEnable) Play();
}

void ParticleEmitter::OnFrame() {
    Simulate(Ctx().time().DeltaTime());
}

// Starts or restarts the emission without removing living particles. The burst is born in the next
// Simulate with a positive dt, using the field values of that moment.
void ParticleEmitter::Play() {
    emitting_ = true;
    burstPending_ = true;
    emitted_ = 0;
    playTime_ = 0;
}

void ParticleEmitter::Emit(int count) {
    const glm::vec3 origin = transform().Position();
    const glm::quat rotation = transform().Rotation();
    glm::vec3 axis = glm::length(direction) > 1e-6f ? glm::normalize(direction) : glm::vec3(0, 1, 0);
    // Any two directions across the axis.
    glm::vec3 side = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    // The helper direction is never close to parallel with the axis, so the cross product has a
    // length to normalise. u, v and the axis form a right-angled frame.
    glm::vec3 u = glm::normalize(glm::cross(axis, side));
    glm::vec3 v = glm::cross(axis, u);
    // The cosine bounds z below: a spread of 25 gives z from 0.906 to 1, and 180 gives -1 to 1,
    // the whole sphere.
    float cosMax = std::cos(glm::radians(std::clamp(spread, 0.0f, 180.0f)));
    const float scale = ScaleFactor();
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // Uniform over the spherical cap around the axis.
        float z = 1.0f - Random01() * (1.0f - cosMax);
        float phi = glm::two_pi<float>() * Random01();
        float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        glm::vec3 dir = rotation * (axis * z + u * (r * std::cos(phi)) + v * (r * std::sin(phi)));
        Particle p;
        // The offset runs along the particle's own direction, so it starts on its flight path and
        // moves outwards.
        p.position = origin + dir * (shapeRadius * scale * Random01());
        // The last factor runs from 1 - speedJitter to 1 + speedJitter: speed 3 with jitter 0.3
        // gives 2.1 to 3.9 units per second at scale 1.
        p.velocity = dir * speed * scale * (1.0f + speedJitter * (Random01() * 2.0f - 1.0f));
        p.scale = scale;
        // Lifetimes vary by a fifth either way, 1.5 giving 1.2 to 1.8 seconds, so a burst does not
        // vanish at once. The minimum keeps the divisions by lifetime in ColorOf and SizeOf
        // defined.
        p.lifetime = std::max(0.01f, lifetime * (0.8f + 0.4f * Random01()));
        particles_.push_back(p);
    }
}

void ParticleEmitter::Simulate(float dt) {
    if (dt <= 0) return;
    const glm::vec3 fall(0.0f, -kGravity * gravity * dt, 0.0f);
    // Clamped at zero: with a strong drag or a long frame the particle stops instead of flying
    // backwards.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + fall * p.scale) * keep;
        p.position += p.velocity * dt;
    }
    // Finished particles go before new ones are born, which frees their places under maxParticles.
    // Newborns are first moved in the next step.
    particles_.erase(
        std::remove_if(particles_.begin(), particles_.end(),
                       [](const Particle& p) { return p.age >= p.lifetime || p.position.y < p.floor; }),
        particles_.end());
    if (!emitting_) return;
    if (burstPending_) Emit(burst);
    burstPending_ = false;
    playTime_ += dt;
    // Whole particles are born and the fraction is kept: a rate of 10 at 60 frames per second owes
    // about 0.17 per frame, so one appears roughly every sixth frame. Those that find no room
    // under maxParticles are dropped, not owed.
    emitted_ += rate * dt;
    int n = static_cast<int>(emitted_);
    emitted_ -= static_cast<float>(n);
    Emit(n);
    // Checked last, so the step that reaches the duration still emits its share.
    if (duration > 0 && playTime_ >= duration) emitting_ = false;
}

glm::vec4 ParticleEmitter::ColorOf(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return startColor + (endColor - startColor) * t;
}

float ParticleEmitter::SizeOf(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return (startSize + (endSize - startSize) * t) * p.scale;
}

// Reads the local scale alone, not that of parents. Mirrored axes count by their size: (1, -3, 2)
// gives 3.
float ParticleEmitter::ScaleFactor() const {
    if (!scaleWithObject) return 1.0f;
    const glm::vec3 s = glm::abs(transform().LocalScale());
    return std::max({s.x, s.y, s.z});
}

}  // namespace bs::render
