#pragma once
// Hides the controls that only a living player can use (fire, jump, build)
// while the local player is dead or watching someone else, and brings them
// back with the next life. Controls that need hands (the gun, the weapon
// slots, the build tool) also hide while the player's body has none, as when
// it plays a prop. The controls stay active objects, so lookups by tag still
// find them; only their drawing and their touch handling pause.

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class GameObject;
}

class AliveControls : public bs::Component {
public:
    std::vector<bs::Ref<bs::GameObject>> controls;
    std::vector<bs::Ref<bs::GameObject>> handControls;

    // Whether the local player can act now: a living character of its own, not observing.
    static bool PlayerCanAct(bs::Context& ctx);
    // Whether it can act with hands: its body carries a gun (a prop's body has none).
    static bool PlayerHasHands(bs::Context& ctx);
    bool Hidden() const { return alive_.hidden; }
    bool HandsHidden() const { return hands_.hidden; }

    void OnLateFrame() override;

private:
    struct Group {
        bool hidden = false;
        std::vector<bs::Ref<bs::Component>> paused;
        void SetHidden(const std::vector<bs::Ref<bs::GameObject>>& controls, bool hide);
    };
    Group alive_;
    Group hands_;
};
