/*
 * Turns the element about z on each frame, scaled by frame time; a negative direction reverses the
 * spin.
 */
#include "frontend/SpinUI.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(SpinUI, [](bs::TypeBuilder<SpinUI>& t) {
    t.Field("speed", &SpinUI::speed).Field("direction", &SpinUI::direction);
});

void SpinUI::OnFrame() {
    transform().Rotate({0.0f, 0.0f, Ctx().time().DeltaTime() * speed * direction});
}
