#include "economy/XPObserver.h"

#include "economy/N_LocalPlayer.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(XPObserver,
             [](bs::TypeBuilder<XPObserver>& t) { t.Field("levelUpObject", &XPObserver::levelUpObject); });

void XPObserver::OnFrame() {
    bs::Context& ctx = Ctx();
    if (N_LocalPlayer::IsXPLevelUp(ctx)) LevelUp(N_LocalPlayer::GetXP(ctx));
}

void XPObserver::LevelUp(int /*currentXp*/) {
    bs::Context& ctx = Ctx();
    N_LocalPlayer::IncreaseLevel(ctx);
    ctx.log().Info("level up: now level " + std::to_string(N_LocalPlayer::GetLevel(ctx)));
    bs::GameObject* dialog = levelUpObject.Get();
    if (!dialog) {
        ctx.log().Debug("XPObserver: no level-up dialog set; the level up is not shown");
        return;
    }
    // Switching the dialog off and on replays its animations from the start when it is still open.
    if (dialog->ActiveSelf()) dialog->SetActive(false);
    dialog->SetActive(true);
}
