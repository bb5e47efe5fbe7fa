#pragma once
// Tells the shooter that a shot landed on a body: the aim mark turns red and
// spreads for a moment (in the colour-vision mode orange, and turned into a cross). Without it a hunter could not tell a prop player from the map's
// own barrels and crates by shooting at them.

#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class Image;
class Transform;
}

class HitMarker : public bs::Component {
public:
    static constexpr float kShowSeconds = 0.3f;

    std::vector<bs::Ref<bs::Image>> marks;  // the parts of the aim mark that turn
    glm::vec4 hitColor{1.0f, 0.15f, 0.1f, 1.0f};
    float hitScale = 1.5f;  // of the aim mark (the marks' parent) while a hit shows

    // The scene's marker shows a hit, if there is one.
    static void ShowHit(bs::Context& ctx);
    // Whether a hit shows now.
    bool Showing() const { return shown_; }

    void OnFrame() override;

private:
    void Show();
    bs::Transform* AimMark() const;

    bool shown_ = false;
    double until_ = 0;
    std::vector<glm::vec4> colors_;
    glm::vec3 scale_{1.0f};
    glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
};
