#include "disasters/RainPuddle.h"

#include <algorithm>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(RainPuddle, [](bs::TypeBuilder<RainPuddle>&) {});

void RainPuddle::OnStart() {
    defaultScale = transform().LocalScale();
    transform().SetLocalScale(glm::vec3(0.0f));
}

void RainPuddle::OnFrame() {
    const glm::vec3 s = transform().LocalScale();
    transform().SetLocalScale(s + (defaultScale - s) * std::min(1.0f, Ctx().time().DeltaTime() * kGrowRate));
}
