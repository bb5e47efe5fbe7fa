/*
 * Fills the drop-down beside it with the bot levels and ties its selection to one integer in the
 * local profile, with the same range check on reading and writing, so an unknown number becomes
 * the mix either way.
 */
#include "lobby/BotSkillChoice.h"

#include <string>
#include <vector>

#include "bots/BotSkill.h"
#include "economy/LocalProfile.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Dropdown.h"

BS_COMPONENT(BotSkillChoice);

namespace {
bool Valid(int level) {
    return level == BotSkillChoice::kMix || (level >= BotSkill::kNovice && level <= BotSkill::kExpert);
}
}  // namespace

int BotSkillChoice::Stored(bs::Context& ctx) {
    const int level = LocalProfile::GetInt(ctx, PROPERTY_BOTS_SKILL, kMix);
    return Valid(level) ? level : kMix;
}

void BotSkillChoice::Store(bs::Context& ctx, int level) {
    LocalProfile::SetInt(ctx, PROPERTY_BOTS_SKILL, Valid(level) ? level : kMix);
}

void BotSkillChoice::OnStart() {
    auto* list = object().GetComponent<bs::Dropdown>();
    if (!list) return Ctx().log().Warn("BotSkillChoice has no drop-down list beside it");
    list->ClearOptions();
    list->AddOptions(std::vector<std::string>(kOptions.begin(), kOptions.end()));
    // Option 0 is the mix, option i the level i - 1.
    list->SetValueWithoutNotify(Stored(Ctx()) + 1);
    bs::Context& ctx = Ctx();
    // The listener holds the context and not this component, since Store is static. Option 3 is
    // stored as 2; an index outside the list is dropped before it can reach kOptions.
    list->onValueChanged.AddListener([&ctx](int option) {
        if (option < 0 || option >= static_cast<int>(kOptions.size())) return;
        Store(ctx, option - 1);
        ctx.log().Info("bots will play: " + std::string(kOptions[static_cast<size_t>(option)]));
    });
}
