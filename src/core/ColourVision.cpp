/*
 * Swaps colours that carry a meaning for the palette's and back again. In each late frame a cue
 * hands the colour fields it finds to Followed::Follow, which remembers the natural colour, asks
 * Shown what to display and writes that. Shown reads the context's one shared switch, so no cue
 * has to be told when it flips.
 */
#include "core/ColourVision.h"

#include <glm/geometric.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/ui/Bar.h"
#include "platform/ui/Graphic.h"

BS_COMPONENT(ColourVisionCue, [](bs::TypeBuilder<ColourVisionCue>& t) {
    t.Field("meaning", &ColourVisionCue::meaning);
});

namespace {

// The acid rain's tint, as the disaster sends it: (0, 255, 23).
constexpr glm::vec3 kAcidRainTint{0.0f, 1.0f, 23.0f / 255.0f};

glm::vec4 WithAlpha(glm::vec4 colour, float alpha) {
    colour.a = alpha;
    return colour;
}

}  // namespace

ColourVision& ColourVision::Of(bs::Context& ctx) {
    return ctx.Global<ColourVision>();
}

bool ColourVision::Parse(const std::string& name, Meaning& out) {
    // An unknown name leaves out untouched, so the caller must check the result before using it.
    if (name == "acid") out = Meaning::Acid;
    else if (name == "health") out = Meaning::Health;
    else if (name == "tint") out = Meaning::Tint;
    else return false;
    return true;
}

glm::vec4 ColourVision::Shown(bs::Context& ctx, Meaning meaning, glm::vec4 natural) {
    if (!On(ctx)) return natural;
    switch (meaning) {
        case Meaning::Acid:
            return WithAlpha(kAcid, natural.a);
        case Meaning::AcidGlow:
            return WithAlpha(kAcidGlow, natural.a);
        case Meaning::Health:
            return WithAlpha(kHealth, natural.a);
        case Meaning::Tint:
            // Compares RGB only, with room for rounding: a green of 245/255 lies 0.039 away and
            // still counts as acid rain, 242/255 lies 0.051 away and does not.
            if (glm::distance(glm::vec3(natural), kAcidRainTint) < 0.05f) return WithAlpha(kAcid, natural.a);
            return natural;
    }
    return natural;
}

void ColourVisionCue::Followed::Follow(bs::Context& ctx, ColourVision::Meaning meaning, glm::vec4& field) {
    // With the mode on, a green field becomes violet; next frame it equals written, so green stays
    // remembered and returns when the mode goes off. Without this test the violet would be taken
    // for the natural colour. The initial -1 makes the first call adopt the field's colour.
    if (field != written) natural = field;  // set by someone else since (or never written)
    const glm::vec4 want = ColourVision::Shown(ctx, meaning, natural);
    if (field != want) field = want;
    written = want;
}

void ColourVisionCue::OnStart() {
    known_ = ColourVision::Parse(meaning, meaning_);
    if (!known_)
        Ctx().log().Warn("colour cue on \"" + object().Name() + "\": no meaning \"" + meaning +
                         "\"; its colours stay");
}

void ColourVisionCue::OnLateFrame() {
    if (!known_) return;
    bs::Context& ctx = Ctx();
    if (auto* mesh = object().GetComponent<bs::render::MeshRenderer>()) {
        mesh_.Follow(ctx, meaning_, mesh->color);
        // Read once, before the first write below; later the mesh may already carry Stripes, which
        // must not be kept as its own material.
        if (!materialKept_) {
            materialKept_ = true;
            material_ = static_cast<int>(mesh->material);
        }
        // The shape that says "acid" without its colour.
        if (meaning_ == ColourVision::Meaning::Acid)
            mesh->material = ColourVision::On(ctx) ? bs::render::Material::Stripes
                                                   : static_cast<bs::render::Material>(material_);
    }
    if (auto* particles = object().GetComponent<bs::render::ParticleEmitter>()) {
        // Acid's bubbles are lighter than the acid in either palette.
        const auto meaning =
            meaning_ == ColourVision::Meaning::Acid ? ColourVision::Meaning::AcidGlow : meaning_;
        // Both ends show the same glow while the mode is on, but each keeps its own natural colour
        // and alpha, so a fade survives.
        start_.Follow(ctx, meaning, particles->startColor);
        end_.Follow(ctx, meaning, particles->endColor);
    }
    if (auto* bar = object().GetComponent<bs::Bar>()) fill_.Follow(ctx, meaning_, bar->fillColor);
    if (auto* image = object().GetComponent<bs::Graphic>()) image_.Follow(ctx, meaning_, image->color);
}
