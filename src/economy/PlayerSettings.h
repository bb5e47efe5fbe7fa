#pragma once
// The player's own settings: sound, look, graphics, captions. Kept in the profile, read when the profile
// starts, applied at once wherever they act (the mixer, the look, the renderer, the frame rate).
// A stored value that is damaged or unknown falls back to its default with one log line.

#include <string>
#include <string_view>
#include <vector>

namespace bs {
class Context;
}

struct PlayerSettings {
    int volume = 100;         // every sound, in percent
    int effectsVolume = 100;  // the sounds of the world (hazards, shots, blocks), in percent
    int lookSpeed = 100;      // the view's turn per drag, in percent of the usual
    bool invertLook = false;  // dragging up looks down
    int interfaceScale = 100; // the size of the interface, in percent of the usual
    bool shadows = true;      // the sun's shadows
    int renderScale = 100;    // the world drawn at this share of the screen's resolution, in percent
    int frameRate = 60;       // the frame cap: 30 or 60
    bool captions = false;    // a short line for each hazard heard
    bool colourVision = false;  // hazards, tints and health in colours every eye tells apart

    // One setting as the panel shows it: its profile key, label, and how it steps.
    struct Entry {
        const char* key;
        const char* label;
        int PlayerSettings::*value;  // nullptr: a switch, read through flag
        bool PlayerSettings::*flag;
        int low, high, step;
        const char* unit;
    };
    static const std::vector<Entry>& Entries();
    static const Entry* Find(std::string_view key);

    // This client's settings (defaults until Load).
    static PlayerSettings& Of(bs::Context& ctx);
    // Reads every setting from the profile.
    static void Load(bs::Context& ctx);
    // Moves one setting a step up (+1) or down (-1), keeps it in the profile and applies it.
    static void Step(bs::Context& ctx, std::string_view key, int direction);
    // Applies every setting to the client's systems; called again after each change and whenever
    // a scene that carries them starts.
    static void Apply(bs::Context& ctx);
    // The value as the panel writes it: "80%", "On", "30".
    static std::string Shown(bs::Context& ctx, const Entry& e);
};
