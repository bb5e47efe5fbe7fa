#include "player/HandBob.h"

#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "player/EulerAngles.h"

BS_COMPONENT(HandBob, [](bs::TypeBuilder<HandBob>& t) {
    t.Field("up", &HandBob::up)
        .Field("amplitude", &HandBob::amplitude)
        .Field("speed", &HandBob::speed)
        .Field("delay", &HandBob::delay);
});

void HandBob::OnCreate() {
    defaultLocalPosition = transform().LocalPosition();
}

void HandBob::OnPhysicsStep() {
    if (Ctx().input().GetAxis("Vertical") == 0.0f) return;
    const float dt = Ctx().time().DeltaTime();
    clock += dt;
    if (std::fmod(clock, 60.0f) >= delay) {
        clock = 0;
        up = !up;
    }
    // The sway target is built from the quaternion's raw components taken as degrees:
    // a small wobble around the current pose rather than a real rotation of it.
    const glm::quat q = transform().LocalRotation();
    const glm::vec3 angles(q.x + 0.2f, q.y + amplitude, up ? q.z + amplitude : q.z - amplitude);
    transform().SetLocalRotation(PlayerMath::Slerp(q, PlayerMath::Euler(angles), dt * speed));
}
