#include "disasters/RainPuddle.h"

#include <algorithm>

#include <glm/common.hpp>
#include <glm/vector_relational.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(RainPuddle, [](bs::TypeBuilder<RainPuddle>&) {});

void RainPuddle::OnStart() {
    defaultScale = transform().LocalScale();
    transform().SetLocalScale(glm::vec3(0.0f));
}

void RainPuddle::OnFrame() {
    const glm::vec3 s = transform().LocalScale();
    if (s == defaultScale) return;
    // The approach never lands by itself: snap once close, so a grown puddle stops moving its
    // trigger in the physics world every frame.
    glm::vec3 next = s + (defaultScale - s) * std::min(1.0f, Ctx().time().DeltaTime() * kGrowRate);
    if (glm::all(glm::lessThan(glm::abs(defaultScale - next), glm::vec3(kSnap)))) next = defaultScale;
    transform().SetLocalScale(next);
}
