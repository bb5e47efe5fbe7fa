/*
 * Copies the application's version into the object's text at start, if it has a text component.
 */
#include "frontend/VersionText.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Text.h"

BS_COMPONENT(VersionText);

void VersionText::OnStart() {
    if (auto* text = object().GetComponent<bs::Text>()) text->text = bs::Application::Of(Ctx()).version;
}
