#pragma once
// The place button: creates its current block, through the room, at the
// build tool's placement marker. It starts with "prop_box1" every time.

#include <functional>
#include <string>

#include "core/NorrinBehaviour.h"

namespace bs {
class Button;
class Context;
class GameObject;
}  // namespace bs

class SpecialPropButton : public NorrinBehaviour {
public:
    static constexpr const char* kDefaultBlock = "prop_box1";
    static constexpr const char* kPlaceSound = "sound_block";

    std::string resource = kDefaultBlock;

    static SpecialPropButton* GetSpecialPropButton(bs::Context& ctx);
    // The button of an object, added when it has none.
    static bs::Button& ButtonOf(bs::GameObject& object);

    const std::string& Resource() const { return resource; }
    void Resource(const std::string& name) { SetResource(name); }
    // Makes name the current block; the button's only click action is then the place action.
    void SetResource(const std::string& name);
    // The picture of the place button (its first child's image).
    void SetTexture(const std::string& sprite);
    void SetAction(std::function<void()> action);
    // Creates the current block at the marker.
    void Place();

    void OnStart() override;
};
