#pragma once
// A block-type button of the building panel: locked (padlock shown; a click
// says what unlocks it) until the profile owns its block; once unlocked a click
// makes its block, and its picture, the place button's.

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/store/SafeBuffer.h"
#include "platform/store/SafeValue.h"

namespace bs {
class Image;
}

class PropButton : public bs::Component {
public:
    // The block's template name, which is also its ownership key in the profile.
    bs::store::SafeString resource;
    bs::Ref<bs::Image> padlock;

    bool Locked() const { return locked_.Get(); }
    void Locked(bool value);
    // The button's only click action becomes action.
    void SetClickListener(std::function<void()> action);

    void OnStart() override;

private:
    void OnClick();

    bs::store::SafeBool locked_{true};
};
