/*
 * Ties a table of settings to the fields of the one PlayerSettings object that a context holds.
 * Loading, stepping and display walk or look up that table and reach the fields through member
 * pointers, so they need no code per setting. Load only fills the object; the values reach the
 * mixer, renderer and other systems when Apply runs, which Step does itself after storing the new
 * value.
 */
#include "economy/PlayerSettings.h"

#include <algorithm>

#include "core/ColourVision.h"
#include "economy/LocalProfile.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Application.h"
#include "platform/engine/Context.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Canvas.h"

namespace {

using S = PlayerSettings;

bool Allowed(const S::Entry& e, int v) {
    if (e.flag) return v == 0 || v == 1;
    // The range test comes first, then the value must lie on the grid counted from low: for look
    // speed (25 to 300 by 25), 110 leaves 85 % 25 = 10 and is refused.
    return v >= e.low && v <= e.high && (v - e.low) % e.step == 0;
}

}  // namespace

const std::vector<S::Entry>& PlayerSettings::Entries() {
    // Each row sets exactly one of the two member pointers, and both bounds lie on the step grid.
    // The vector is built once and never changes, so pointers returned by Find stay valid.
    static const std::vector<Entry> entries = {
        {"settings_volume", "Volume", &S::volume, nullptr, 0, 100, 10, "%"},
        {"settings_effects", "Effects", &S::effectsVolume, nullptr, 0, 100, 10, "%"},
        {"settings_look_speed", "Look speed", &S::lookSpeed, nullptr, 25, 300, 25, "%"},
        {"settings_invert_look", "Invert look", nullptr, &S::invertLook, 0, 1, 1, ""},
        {"settings_interface_scale", "Interface scale", &S::interfaceScale, nullptr, 80, 120, 10, "%"},
        {"settings_shadows", "Shadows", nullptr, &S::shadows, 0, 1, 1, ""},
        {"settings_render_scale", "Render scale", &S::renderScale, nullptr, 50, 100, 10, "%"},
        {"settings_frame_rate", "Frame rate", &S::frameRate, nullptr, 30, 60, 30, ""},
        {"settings_captions", "Captions", nullptr, &S::captions, 0, 1, 1, ""},
        {"settings_colour_vision", "Colour-blind mode", nullptr, &S::colourVision, 0, 1, 1, ""},
    };
    return entries;
}

const S::Entry* PlayerSettings::Find(std::string_view key) {
    for (const Entry& e : Entries())
        if (key == e.key) return &e;
    return nullptr;
}

PlayerSettings& PlayerSettings::Of(bs::Context& ctx) {
    return ctx.Global<PlayerSettings>();
}

void PlayerSettings::Load(bs::Context& ctx) {
    S& s = Of(ctx);
    const S defaults;
    for (const Entry& e : Entries()) {
        // A key that was never stored leaves the field as it is.
        if (!LocalProfile::HasKey(ctx, e.key)) continue;
        const int stored = LocalProfile::GetInt(ctx, e.key, -1);
        const int fallback = e.flag ? (defaults.*e.flag ? 1 : 0) : defaults.*e.value;
        // The fallback is not written back, so a bad stored value is reported again at each Load
        // until Step overwrites it.
        const int v = Allowed(e, stored) ? stored : fallback;
        if (v != stored)
            ctx.log().Warn(std::string("settings: \"") + e.label + "\" has no setting " +
                           std::to_string(stored) + "; it is back at " + std::to_string(fallback));
        if (e.flag)
            s.*e.flag = v == 1;
        else
            s.*e.value = v;
    }
}

void PlayerSettings::Step(bs::Context& ctx, std::string_view key, int direction) {
    const Entry* e = Find(key);
    if (!e) return ctx.log().Warn("settings: no setting \"" + std::string(key) + "\"");
    S& s = Of(ctx);
    int v = 0;
    if (e->flag) {
        s.*e->flag = !(s.*e->flag);  // a switch turns either way
        v = s.*e->flag ? 1 : 0;
    } else {
        // Stepping past an end stays there: volume 100 up gives 110, clamped to 100. A direction
        // of 0 counts as up.
        v = std::clamp(s.*e->value + (direction < 0 ? -e->step : e->step), e->low, e->high);
        s.*e->value = v;
    }
    LocalProfile::SetInt(ctx, e->key, v);
    Apply(ctx);
}

void PlayerSettings::Apply(bs::Context& ctx) {
    const S& s = Of(ctx);
    if (auto* sound = ctx.GetSystem<bs::audio::AudioSystem>()) {
        // The cast comes before the division, since integer division would turn 80 into 0 instead
        // of 0.8.
        sound->mixer().masterVolume = static_cast<float>(s.volume) / 100.0f;
        sound->mixer().effectsVolume = static_cast<float>(s.effectsVolume) / 100.0f;
    }
    bs::render::Settings(ctx).shadows = s.shadows;
    bs::render::Settings(ctx).renderScale = static_cast<float>(s.renderScale) / 100.0f;
    bs::Application::Of(ctx).targetFrameRate = s.frameRate;
    ColourVision::Of(ctx).on = s.colourVision;
    bs::InterfaceScale::Of(ctx).value = static_cast<float>(s.interfaceScale) / 100.0f;
}

std::string PlayerSettings::Shown(bs::Context& ctx, const Entry& e) {
    const S& s = Of(ctx);
    if (e.flag) return s.*e.flag ? "On" : "Off";
    return std::to_string(s.*e.value) + e.unit;
}
