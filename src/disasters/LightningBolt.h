#pragma once
// What a thunderbolt looks like where it strikes: a bright jagged line from
// the clouds down to its object, a burst of light at the foot and a scorch
// mark left on the ground. Made locally on every client when a bolt strikes,
// and gone by itself: the line after `seconds`, the mark after `markSeconds`.

#include "platform/engine/Component.h"

class LightningBolt : public bs::Component {
public:
    float height = 70;      // from the strike point up to where the line starts
    int segments = 12;      // kinks of the line
    float jitter = 2.2f;    // how far each kink strays sideways
    float width = 0.4f;     // thickness of the line
    float seconds = 0.25f;  // how long the line and its light last
    float markSeconds = 4;  // how long the scorch mark stays

    void OnStart() override;

private:
    void BuildLine();
    void BuildMark();
    bs::Routine Fade();
};
