/*
 * Gives each camera that is not exempt its own CameraShake, with a strength fixed by its distance
 * at that moment.
 */
#include "disasters/ExplosionShakeTrigger.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "core/MultiTag.h"
#include "disasters/CameraShake.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(ExplosionShakeTrigger);

float ExplosionShakeTrigger::ShakeAt(float distance) {
    // At 10 units: 30 * 0.3 / 40 = 0.225. Beyond 40 the product is negative and max makes it 0.
    return std::max(0.0f, (kReach - distance) * kMaxShake / kReach);
}

void ExplosionShakeTrigger::OnStart() {
    const glm::vec3 here = transform().Position();
    for (bs::Camera* camera : Ctx().FindObjectsOfType<bs::Camera>()) {
        bs::GameObject& o = camera->object();
        if (auto* tags = o.GetComponent<MultiTag>(); tags && tags->Contains("IgnoreExplosion")) continue;
        auto* shake = o.AddComponent<CameraShake>();
        shake->shakeDuration = kDuration;
        shake->shakeAmount = ShakeAt(glm::distance(o.transform().Position(), here));
    }
}
