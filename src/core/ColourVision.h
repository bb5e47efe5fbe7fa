#pragma once
// The colour-vision mode: where a colour tells the player something (acid on the ground, the acid
// rain's tint, the health bar, a hit on the aim mark), the mode draws it from a palette that eyes
// with any of the three common colour-vision deficiencies tell apart from what lies around it, and
// adds a shape that says the same without colour: stripes on acid, an aim mark that turns to a
// cross on a hit (locked blocks and items carry a padlock in any mode).
//
// Objects whose colour carries such a meaning say which with a ColourVisionCue; the cue keeps the
// colour the object was given and shows the palette's instead while the mode is on, following the
// switch at once.

#include <string>

#include <glm/vec4.hpp>

#include "platform/engine/Component.h"

namespace bs {
class Context;
}

struct ColourVision {
    // What a coloured object means.
    enum class Meaning { Acid, AcidGlow, Health, Tint };  // AcidGlow: what rises from acid

    // The palette of the mode.
    static constexpr glm::vec4 kAcid{0.45f, 0.25f, 0.80f, 1.0f};        // violet
    static constexpr glm::vec4 kAcidGlow{0.65f, 0.50f, 0.95f, 1.0f};    // its bubbles
    static constexpr glm::vec4 kHealth{0.10f, 0.55f, 0.85f, 1.0f};      // blue
    static constexpr glm::vec4 kHit{0.95f, 0.55f, 0.0f, 1.0f};          // orange

    bool on = false;

    static ColourVision& Of(bs::Context& ctx);
    static bool On(bs::Context& ctx) { return Of(ctx).on; }

    // The colour to show for a natural colour of that meaning (the natural one while the mode is
    // off); alpha is kept. A tint keeps its colour unless it is the acid rain's green.
    static glm::vec4 Shown(bs::Context& ctx, Meaning meaning, glm::vec4 natural);
    // "acid", "health", "tint"; false for any other name.
    static bool Parse(const std::string& name, Meaning& out);
};

// On an object whose colour carries a meaning: its mesh, particles, bar or image take the palette's
// colour while the mode is on (acid meshes also their stripes), and their own again when it is off.
// Colours that others set later (a tint the disasters change) are followed.
class ColourVisionCue : public bs::Component {
public:
    std::string meaning = "acid";  // see ColourVision::Parse

    void OnStart() override;
    void OnLateFrame() override;

    // One colour field of the object: its own value, and what the cue last wrote over it.
    struct Followed {
        glm::vec4 natural{0.0f};
        glm::vec4 written{-1.0f};
        void Follow(bs::Context& ctx, ColourVision::Meaning meaning, glm::vec4& field);
    };

private:
    ColourVision::Meaning meaning_ = ColourVision::Meaning::Acid;
    bool known_ = false;
    Followed mesh_, start_, end_, fill_, image_;
    bool materialKept_ = false;
    int material_ = 0;  // the mesh's own material
};
