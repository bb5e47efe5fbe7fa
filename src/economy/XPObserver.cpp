#include "economy/XPObserver.h"

#include "core/Dialog.h"
#include "economy/N_LocalPlayer.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(XPObserver,
             [](bs::TypeBuilder<XPObserver>& t) { t.Field("levelUpObject", &XPObserver::levelUpObject); });

void XPObserver::OnFrame() {
    bs::Context& ctx = Ctx();
    if (N_LocalPlayer::IsXPLevelUp(ctx)) LevelUp(N_LocalPlayer::GetXP(ctx));
    if (panelWaiting_ && !Dialog::AnyShowing(ctx)) ShowPanel();
}

void XPObserver::LevelUp(int /*currentXp*/) {
    bs::Context& ctx = Ctx();
    N_LocalPlayer::IncreaseLevel(ctx);
    ctx.log().Info("level up: now level " + std::to_string(N_LocalPlayer::GetLevel(ctx)));
    if (!levelUpObject) {
        ctx.log().Debug("XPObserver: no level-up dialog set; the level up is not shown");
        return;
    }
    bs::GameObject* dialog = levelUpObject.Get();
    // Open already: shown again at once. Behind a dialog: when that one is confirmed.
    if (!dialog->ActiveSelf() && Dialog::AnyShowing(ctx)) {
        panelWaiting_ = true;
        return;
    }
    ShowPanel();
}

void XPObserver::ShowPanel() {
    panelWaiting_ = false;
    bs::GameObject* dialog = levelUpObject.Get();
    if (!dialog) return;
    // Switching the dialog off and on replays its animations from the start when it is still open.
    if (dialog->ActiveSelf()) dialog->SetActive(false);
    dialog->SetActive(true);
}
