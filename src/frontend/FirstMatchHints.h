#pragma once
// A new player's first build phases, taught one short line at a time: open the block panel,
// place a block on the ground, close a ring of walls, put a roof on it from the inner side of
// the wall's top row, and stand on a pillar when water is coming. A hint shows only while the
// round lets the player build and leaves as soon as its step is done (steps done are kept in
// the profile); once the player has survived a stage no hint shows again. Every hint shown is
// written to the log, so a headless client tells them too.

#include <string>

#include "platform/engine/Component.h"

class FirstMatchHints : public bs::Component {
public:
    enum class Step { None = -1, OpenPanel, Place, Ring, Roof, Pillar };
    static constexpr const char* kDoneKey = "hints_done";  // a bit per step done

    // The hint's line for a step ("" for None).
    static const char* Line(Step step);
    // The step the hint shows now.
    Step Showing() const { return showing_; }

    void OnStart() override;
    void OnFrame() override;

private:
    Step Due();
    void MarkDone(Step step);
    bool Done(Step step) const;
    void Show(Step step);

    Step showing_ = Step::None;
    int done_ = 0;
};
