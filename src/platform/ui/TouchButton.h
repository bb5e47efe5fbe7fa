#pragma once
// An on-screen button that holds a named input button ("Jump") down while a
// touch presses it, as a key would on a desktop.

#include <string>

#include "platform/engine/Component.h"
#include "platform/ui/Pointer.h"

namespace bs {

class TouchButton : public Component, public PointerPressHandler {
public:
    std::string buttonName = "Jump";

    bool IsPressed() const { return pressed_; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    // A button hidden while held must not stay held.
    void OnDisable() override;

private:
    void Set(bool down);
    bool pressed_ = false;
};

}  // namespace bs
