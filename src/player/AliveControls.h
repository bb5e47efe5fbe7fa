#pragma once
// Hides the controls that only a living player can use (fire, jump, build)
// while the local player is dead or watching someone else, and brings them
// back with the next life. The controls stay active objects, so lookups by
// tag still find them; only their drawing and their touch handling pause.

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class GameObject;
}

class AliveControls : public bs::Component {
public:
    std::vector<bs::Ref<bs::GameObject>> controls;

    // Whether the local player can act now: a living character of its own, not observing.
    static bool PlayerCanAct(bs::Context& ctx);
    bool Hidden() const { return hidden_; }

    void OnLateFrame() override;

private:
    void SetHidden(bool hidden);

    bool hidden_ = false;
    std::vector<bs::Ref<bs::Component>> paused_;
};
