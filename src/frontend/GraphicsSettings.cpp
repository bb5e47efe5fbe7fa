#include "frontend/GraphicsSettings.h"

#include "economy/PlayerSettings.h"
#include "platform/engine/ComponentRegistry.h"

BS_COMPONENT(GraphicsSettings);

void GraphicsSettings::OnStart() {
    // The player's frame cap (60 unless they chose 30), with the rest of their settings.
    PlayerSettings::Apply(Ctx());
}
