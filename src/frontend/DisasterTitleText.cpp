/*
 * Looks up a disaster by class name once at start and writes its title into the Text on the same
 * object.
 */
#include "frontend/DisasterTitleText.h"

#include "core/DisasterRegistry.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Text.h"

BS_COMPONENT(DisasterTitleText, [](bs::TypeBuilder<DisasterTitleText>& t) {
    t.Field("disaster", &DisasterTitleText::disaster);
});

void DisasterTitleText::OnStart() {
    const Disaster* descriptor = DisasterRegistry::Descriptor(disaster);
    // An unknown name and an empty title end alike: a warning, with the Text left as it was.
    if (!descriptor || descriptor->disasterTitle.empty()) {
        Ctx().log().Warn("DisasterTitleText: \"" + disaster + "\" is no announced disaster");
        return;
    }
    if (auto* text = object().GetComponent<bs::Text>()) text->text = std::string(descriptor->disasterTitle);
}
