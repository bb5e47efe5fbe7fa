/*
 * Displaces and tilts an object at random on each frame around a stored origin. Both Shake
 * overloads go through Begin, which sets the strength and starts the timer; when it runs out, the
 * origin is restored and the strength returns to 0, which also ends IsShaking.
 */
#include "frontend/ObjectShake.h"

#include <glm/geometric.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(ObjectShake, [](bs::TypeBuilder<ObjectShake>& t) {
    t.Field("shake_intensity", &ObjectShake::shake_intensity)
        .Field("seconds", &ObjectShake::seconds)
        .Field("rotationAxis", &ObjectShake::rotationAxis)
        .Field("test", &ObjectShake::test)
        .Method("Shake", static_cast<void (ObjectShake::*)()>(&ObjectShake::Shake));
});

void ObjectShake::OnStart() {
    originPosition = transform().Position();
    originRotation = transform().Rotation();
}

void ObjectShake::Shake() {
    // Mid-shake the object stands displaced: keep the origin it shakes around.
    if (!IsShaking()) {
        originPosition = transform().Position();
        originRotation = transform().Rotation();
    }
    Begin();
}

// Shakes around the origin stored last, without reading the current position.
void ObjectShake::Shake(glm::vec4 axis) {
    rotationAxis = axis;
    Begin();
}

void ObjectShake::Begin() {
    temp_shake_intensity = shake_intensity;
    // An earlier timer left running would cut the new shake short.
    StopAllRoutines();
    StartRoutine(StopAfterSeconds());
}

bs::Routine ObjectShake::StopAfterSeconds() {
    co_await bs::Wait(seconds);
    transform().SetRotation(originRotation);
    transform().SetPosition(originPosition);
    temp_shake_intensity = 0;
}

void ObjectShake::OnFrame() {
    // A one-shot trigger: setting test starts a single shake.
    if (test) {
        Shake();
        test = false;
    }
    const float t = temp_shake_intensity;
    if (t <= 0) return;
    bs::Random& random = Ctx().random();
    glm::vec3 inSphere;
    // Draws from a cube and rejects points outside the unit sphere, so the offset is never longer
    // than t.
    do {
        inSphere = glm::vec3(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
    } while (glm::dot(inSphere, inSphere) > 1.0f);
    transform().SetPosition(originPosition + inSphere * t);
    // At strength 0.3 and weight 1, a component shifts by at most 0.06.
    auto jitter = [&](float weight) { return random.Range(-t, t) * 0.2f * weight; };
    const glm::quat& o = originRotation;
    const float x = o.x + jitter(rotationAxis.x);
    const float y = o.y + jitter(rotationAxis.y);
    const float z = o.z + jitter(rotationAxis.z);
    const float w = o.w + jitter(rotationAxis.w);
    glm::quat q(w, x, y, z);
    // Shifting single components breaks the unit length that a rotation needs.
    transform().SetRotation(glm::normalize(q));
}
