/*
 * Runs the match display: clock, banner, waiting panel, menu and the way out of the room. While
 * enabled it is registered for network callbacks, and a server notice takes the same path to the
 * banner as any other alert. On start the banner is hidden and clients other than the master drop
 * the waiting panel at once; on the master it stays until HideWaitingPanel is called, which can
 * also start the prop hunt countdown.
 */
#include "core/ModeManager.h"

#include "core/HudLinks.h"
#include "core/LogText.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

BS_COMPONENT(ModeManager, [](bs::TypeBuilder<ModeManager>& t) {
    t.Field("waitingPlayersPanel", &ModeManager::waitingPlayersPanel)
        .Field("timeText", &ModeManager::timeText)
        .Field("topAlert", &ModeManager::topAlert)
        .Field("menu", &ModeManager::menu)
        .Method("HideWaitingPanel", &ModeManager::HideWaitingPanel)
        .Method("ShowMenu", &ModeManager::ShowMenu)
        .Method("HideMenu", &ModeManager::HideMenu)
        .Method("LeaveRoom", &ModeManager::LeaveRoom);
});

namespace {

struct ModeManagerStatics {
    std::string currentGameMode = "MPropHunt";
};

void SetActive(bs::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

std::string& ModeManager::currentGameMode(bs::Context& ctx) {
    return ctx.Global<ModeManagerStatics>().currentGameMode;
}

// Pads by text length, not by value: 7 becomes "07", but -5 already has two characters and stays
// "-5".
std::string ModeManager::TwoDigits(int value) {
    std::string s = std::to_string(value);
    return s.size() == 1 ? "0" + s : s;
}

void ModeManager::OnEnable() {
    if (auto* net = bs::net::Network::Of(Ctx())) net->AddCallbacks(this);
}

// Undoes OnEnable, so the network no longer calls a component that is disabled.
void ModeManager::OnDisable() {
    if (auto* net = bs::net::Network::Of(Ctx())) net->RemoveCallbacks(this);
}

void ModeManager::OnServerNotice(const std::string& text) {
    ShowTopAlert(text);
}

void ModeManager::OnStart() {
    if (topAlert) SetActive(&topAlert->object(), false);
    // Only the master client is asked to wait for the other players.
    if (!HudLinks::IsMasterClient(Ctx())) HideWaitingPanel();
}

void ModeManager::SetTime(int minutes, int seconds) {
    if (!timeText) return Ctx().log().Debug("ModeManager: no clock text to show the time on");
    timeText->text = TwoDigits(minutes) + ":" + TwoDigits(seconds);
}

void ModeManager::ShowTopAlert(const std::string& str) {
    // Only the logged copy is put on one line; the banner shows the text as it came.
    Ctx().log().Info("banner: " + LogText::OneLine(str));
    if (!topAlert) return Ctx().log().Debug("ModeManager: no banner to show the alert on");
    bs::GameObject& banner = topAlert->object();
    // OnStart left the banner inactive, so it has to be switched on before its text and opening
    // animation can be seen.
    banner.SetActive(true);
    if (bs::Transform* first = banner.transform().Child(0))
        if (auto* text = first->Object().GetComponent<bs::Text>()) text->text = str;
    if (auto* animator = banner.GetComponent<bs::Animator>()) animator->SetTrigger(TRIGGER_OPEN_TIME);
}

void ModeManager::HideWaitingPanel() {
    SetActive(waitingPlayersPanel.Get(), false);
    // The master test is needed here as well, because OnStart calls this method on the other
    // clients, and they must not start the countdown.
    if (HudLinks::IsMasterClient(Ctx()) && currentGameMode(Ctx()) == "MPropHunt")
        HudLinks::StartPropHuntCountdown(Ctx());
}

void ModeManager::ShowMenu() {
    if (menu) SetActive(&menu->object(), true);
}

void ModeManager::HideMenu() {
    if (menu) SetActive(&menu->object(), false);
}

void ModeManager::LeaveRoom() {
    // The context is fetched once at the start, so the steps after LoadScene no longer go through
    // this component.
    bs::Context& ctx = Ctx();
    ctx.log().Info("ModeManager: leaving the room");
    HudLinks::LeaveRoomAndDisconnect(ctx);
    ctx.LoadScene("MainMenu");
    HudLinks::ShowLoadingOverlay(ctx);
}
