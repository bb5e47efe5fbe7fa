/*
 * Builds a jagged line from the sky down to the object's position, with a glow and a ground mark.
 * The segments are children of this object and the glow is its component, so Fade removes them by
 * destroying it. The mark is a separate object with its own timer.
 */
#include "disasters/LightningBolt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/gtc/quaternion.hpp>

#include "disasters/DestroyAfter.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"

BS_COMPONENT(LightningBolt, [](bs::TypeBuilder<LightningBolt>& t) {
    t.Field("height", &LightningBolt::height)
        .Field("segments", &LightningBolt::segments)
        .Field("jitter", &LightningBolt::jitter)
        .Field("width", &LightningBolt::width)
        .Field("seconds", &LightningBolt::seconds)
        .Field("markSeconds", &LightningBolt::markSeconds);
});

namespace {
const glm::vec4 kCore{0.95f, 0.97f, 1.0f, 1.0f};
const glm::vec4 kMark{0.08f, 0.07f, 0.06f, 0.75f};

// The line's own dice: the game's random source stays untouched by what is only drawn.
struct Dice {
    uint32_t state;
    float Range(float lo, float hi) {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on.
        state = state * 1664525u + 1013904223u;
        // Dropping 8 bits leaves 24, so dividing by 2^24 gives a fraction from 0 to just under 1.
        // A float holds every 24-bit integer exactly.
        return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
    }
};

// A box stretched from a to b (world space), parented to `parent`.
void Segment(bs::Context& ctx, bs::GameObject& parent, glm::vec3 a, glm::vec3 b, float width) {
    bs::GameObject* o = ctx.CreateObject("Segment", &parent);
    const glm::vec3 d = b - a;
    const float length = glm::length(d);
    // Too short to give a direction: dividing by this length below could yield an invalid
    // rotation.
    if (length < 1e-4f) return;
    o->transform().SetPosition((a + b) * 0.5f);
    // Turns the box's own Y axis onto the direction from a to b; both vectors must have unit
    // length.
    o->transform().SetRotation(glm::quat(glm::vec3(0, 1, 0), d / length));
    // The extra width reaches half a width past each end, so neighbouring boxes overlap at a kink
    // instead of leaving a gap.
    o->transform().SetLocalScale(glm::vec3(width, length + width, width));
    auto* r = o->AddComponent<bs::render::MeshRenderer>();
    r->color = kCore;
    r->lit = false;
    r->castShadows = false;
}
}  // namespace

void LightningBolt::OnStart() {
    BuildLine();
    BuildMark();
    StartRoutine(Fade());
}

void LightningBolt::BuildLine() {
    bs::Context& ctx = Ctx();
    const glm::vec3 foot = transform().Position();
    // At least two pieces, so the line has a kink even when segments is 0 or negative.
    const int n = std::max(2, segments);
    // The seed depends on the strike point alone, so the same point with the same settings repeats
    // the same rolls.
    Dice dice{static_cast<uint32_t>(std::lround(foot.x * 73.0f) * 92821 +
                                    std::lround(foot.z * 37.0f) * 689287 + 17)};
    glm::vec3 last = foot + glm::vec3(0, height, 0);
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        glm::vec3 next = foot + glm::vec3(0, height * (1 - t), 0);
        // The kinks stray less near the ground, so the line ends on its strike point.
        if (i < n) {
            // Halfway down, t is 0.5 and the stray is 0.7 of jitter.
            const float stray = jitter * (1.0f - 0.6f * t);
            next.x += dice.Range(-stray, stray);
            next.z += dice.Range(-stray, stray);
        }
        // The line also thins on its way down: to 0.8 of width halfway and 0.6 at the foot, plus a
        // constant 0.08.
        Segment(ctx, object(), last, next, width * (1.0f - 0.4f * t) + 0.08f);
        // A short side branch now and then.
        if (i > 1 && i < n - 1 && dice.Range(0.0f, 1.0f) < 0.3f) {
            // The branch drops by 0.8 of one piece's height. The bounds on i mean that a line of
            // fewer than four pieces has none.
            const glm::vec3 branch =
                next + glm::vec3(dice.Range(-jitter, jitter) * 1.5f, -height / static_cast<float>(n) * 0.8f,
                                 dice.Range(-jitter, jitter) * 1.5f);
            Segment(ctx, object(), next, branch, width * 0.5f);
        }
        last = next;
    }
    auto* glow = object().AddComponent<bs::render::ParticleEmitter>();
    // No steady stream, just one burst whose particles live as long as the line.
    glow->rate = 0;
    glow->burst = 24;
    glow->speed = 3;
    glow->spread = 180;
    glow->startSize = 3.5f;
    glow->endSize = 1.0f;
    glow->lifetime = seconds;
    glow->gravity = 0;
    glow->startColor = {0.85f, 0.9f, 1.0f, 0.9f};
    glow->endColor = {0.6f, 0.7f, 1.0f, 0.0f};
    glow->additive = true;
}

void LightningBolt::BuildMark() {
    // The mark outlives the line: it stands alone in the world.
    bs::Context& ctx = Ctx();
    bs::GameObject* mark = ctx.CreateObject("StrikeMark");
    mark->transform().SetPosition(transform().Position() + glm::vec3(0, 0.04f, 0));
    mark->transform().SetLocalScale(glm::vec3(2.2f, 0.02f, 2.2f));
    auto* r = mark->AddComponent<bs::render::MeshRenderer>();
    r->mesh = bs::render::PrimitiveMesh::Cylinder;
    r->color = kMark;
    r->lit = false;
    r->castShadows = false;
    // Fade does not reach the mark, so without this timer it would stay in the world.
    mark->AddComponent<DestroyAfter>()->time = markSeconds;
}

bs::Routine LightningBolt::Fade() {
    co_await bs::Wait(seconds);
    Ctx().Destroy(&object());
}
