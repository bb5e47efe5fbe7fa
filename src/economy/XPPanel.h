#pragma once
// The experience panel: a bar on its first child filled with the experience out of the target of
// the current level, and that child's first child showing it as text ("5/8"). Refreshed every frame.

#include "core/NorrinBehaviour.h"

class XPPanel : public NorrinBehaviour {
public:
    void OnFrame() override;
};
