/*
 * Sets the application's target frame rate once, when the component starts.
 */
#include "frontend/GraphicsSettings.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"

BS_COMPONENT(GraphicsSettings);

void GraphicsSettings::OnStart() {
    bs::Application::Of(Ctx()).targetFrameRate = kFrameRate;
}
