#pragma once
// A game mode that runs the match in place of the disaster driver's own cycle.
// The driver hands over where its pre-match countdown would begin, and a
// disaster's End() where the driver would list the survivors. The driver
// finds the mode through this interface, so the core needs no mode header.

namespace bs {
class Context;
}

class ModeHandOver {
public:
    // True when the room plays this mode; an inactive mode never acts.
    virtual bool IsModeActive() const = 0;
    // Instead of the driver's 10-second countdown (master client).
    virtual void PrepareForNewMatch() = 0;
    // Instead of the driver's end of a disaster.
    virtual void EndMatch() = 0;

    virtual ~ModeHandOver() = default;

    // The scene's mode controller that is active in this room, or nullptr.
    static ModeHandOver* Active(bs::Context& ctx);
};
