/*
 * Writes the saved count found under the key in disaster to a label once, at start; a count that
 * changes later does not show by itself.
 */
#include "economy/DisasterCount.h"

#include "economy/SharedPrefsManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Text.h"

BS_COMPONENT(DisasterCount,
             [](bs::TypeBuilder<DisasterCount>& t) { t.Field("disaster", &DisasterCount::disaster); });

void DisasterCount::OnStart() {
    // Child indices start at 0.
    bs::Transform* label = transform().Child(1);
    auto* text = label ? label->Object().GetComponent<bs::Text>() : nullptr;
    if (!text) {
        Ctx().log().Debug("DisasterCount of " + disaster + " has no text on its second child");
        return;
    }
    text->text = std::to_string(SharedPrefsManager::GetInt(Ctx(), disaster));
}
