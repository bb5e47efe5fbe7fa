#pragma once
// Shrinks a horizontally centred element so that it keeps clear of bands at
// its parent's left and right edges, where controls of another canvas sit
// (the joystick on one side, Fire and Jump on the other). On a wide screen it
// keeps its own size; on a squarish one it scales down around its centre. A
// centred panel may fit the height as well (a short phone, a large interface).

#include "platform/engine/Component.h"

class FitBetween : public bs::Component {
public:
    // Widths kept clear at each edge, in the parent canvas's units.
    float clearLeft = 0.0f;
    float clearRight = 0.0f;
    // Also keeps clear of bands at the top and the bottom, for an element centred both ways.
    bool fitHeight = false;
    float clearTop = 0.0f;
    float clearBottom = 0.0f;

    void OnStart() override { Fit(); }
    void OnFrame() override { Fit(); }
    void Fit();
};
