#pragma once
// The one screen display of the aimed block's health ("400/400"), 80 pixels
// above the block. Child 0 is its bar, child 1 its text.

#include <string>

#include <glm/vec3.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

namespace bs {
class Context;
}
class Prop;

class PropHealth : public bs::Component {
public:
    static constexpr float kAboveBlock = 80.0f;

    bs::Ref<Prop> prop;
    bs::Ref<bs::GameObject> bar;
    glm::vec3 fullHealth{0.0f};

    static PropHealth* GetPropHealth(bs::Context& ctx);
    // Shows the block's health at screen position (x, y + 80).
    void SetProp(Prop& shown, float x, float y);
    // Parks the display off screen.
    void Hide();

    // "health/maximum", each in its shortest decimal form.
    static std::string HealthText(float health, float maximum);

    void OnStart() override;
};
