/*
 * Switches the main menu between its options, shop, disaster, match and search panels, and opens
 * the nickname, settings and notice dialogs. The panels are held as weak links to scene objects,
 * and showing one means activating it and deactivating those it replaces. The nickname goes
 * straight from the dialog's input field to the stored preferences; no copy is kept here.
 */
#include "frontend/SMainMenu.h"

#include "core/Dialog.h"
#include "core/DialogAnimation.h"
#include "economy/SharedPrefsManager.h"
#include "frontend/SettingsPanel.h"
#include "frontend/ShopManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/InputField.h"

BS_COMPONENT(SMainMenu, [](bs::TypeBuilder<SMainMenu>& t) {
    t.Field("matchPanel", &SMainMenu::matchPanel)
        .Field("shopPanel", &SMainMenu::shopPanel)
        .Field("gameOption", &SMainMenu::gameOption)
        .Field("disasterPanel", &SMainMenu::disasterPanel)
        .Field("searchMatchScreen", &SMainMenu::searchMatchScreen)
        .Field("loading", &SMainMenu::loading)
        .Field("communityLink", &SMainMenu::communityLink)
        .Method("SetNick", &SMainMenu::SetNick)
        .Method("Discord", &SMainMenu::Discord)
        .Method("ShowMatchPanel", &SMainMenu::ShowMatchPanel)
        .Method("HideMatchPanel", &SMainMenu::HideMatchPanel)
        .Method("JoinRandomRoom", &SMainMenu::JoinRandomRoom)
        .Method("HideSearchMatch", &SMainMenu::HideSearchMatch)
        .Method("Login", &SMainMenu::Login)
        .Method("ShowSettings", &SMainMenu::ShowSettings)
        .Method("Quit", &SMainMenu::Quit)
        .Method("ShowShop", &SMainMenu::ShowShop)
        .Method("HideShop", &SMainMenu::HideShop)
        .Method("ShowDisasters", &SMainMenu::ShowDisasters)
        .Method("ShowGameOptions", &SMainMenu::ShowGameOptions);
});

namespace {

// A panel that was not set or no longer exists is skipped, so callers need no check of their own.
void SetActive(const bs::Ref<bs::GameObject>& object, bool active) {
    if (bs::GameObject* o = object.Get()) o->SetActive(active);
}

void Inform(bs::Context& ctx, const std::string& message) {
    Dialog::ShowAlert(ctx, "Info", message, [](Dialog&) {});
}

}  // namespace

SMainMenu* SMainMenu::GetSMainMenu(bs::Context& ctx) {
    return ctx.FindObjectOfType<SMainMenu>();
}

void SMainMenu::OnStart() {
    SetActive(matchPanel, false);
    const bool hasNickname = SharedPrefsManager::HasNickname(Ctx());
    Ctx().log().Info(std::string("Nickname stored: ") + (hasNickname ? "True" : "False"));
    // Without a stored name the menu asks for one as soon as it starts.
    if (!hasNickname) SetNick();
}

void SMainMenu::SetNick() {
    // The callback runs only when okay is pressed, by which time this menu may be gone; the Ref is
    // checked then, where a captured this could dangle.
    bs::Ref<SMainMenu> self(this);
    Dialog::ShowFieldAlert(Ctx(), "Type your nickname", "Nickname:", [self](Dialog&, bs::InputField& field) {
        if (SMainMenu* menu = self.Get()) SharedPrefsManager::Nickname(menu->Ctx(), field.text);
    });
}

void SMainMenu::Discord() {
    if (communityLink.empty()) return Ctx().log().Info("no community link is set");
    bs::Application::OpenURL(Ctx(), communityLink);
}

void SMainMenu::ShowMatchPanel() {
    // Hiding first removes the animations of earlier openings, so they do not pile up and the new
    // one plays from its start.
    HideMatchPanel();
    if (bs::GameObject* panel = matchPanel.Get()) {
        panel->SetActive(true);
        panel->AddComponent<DialogAnimation>();
    }
}

void SMainMenu::HideMatchPanel() {
    bs::GameObject* panel = matchPanel.Get();
    if (!panel) return;
    // Goes over all of them, not just the first, so that no old pop-in remains on the panel.
    for (DialogAnimation* animation : panel->GetComponents<DialogAnimation>()) Ctx().Destroy(animation);
    panel->SetActive(false);
}

void SMainMenu::JoinRandomRoom() {
    // Only shows the search screen; this method itself joins nothing.
    SetActive(searchMatchScreen, true);
}

void SMainMenu::HideSearchMatch() {
    SetActive(searchMatchScreen, false);
}

void SMainMenu::Login() {
    Inform(Ctx(), "Coming soon login");
}

void SMainMenu::ShowSettings() {
    // Open is called only when the scene has a settings panel; otherwise the player gets a notice.
    if (SettingsPanel* panel = SettingsPanel::Find(Ctx())) return panel->Open();
    Inform(Ctx(), "Coming soon settings");  // a menu built without the panel
}

void SMainMenu::Quit() {
    Ctx().log().Info("quit from the menu");
    Ctx().Quit();
}

void SMainMenu::ShowShop() {
    SetActive(gameOption, false);
    SetActive(shopPanel, true);
}

// The options come back before the character is spawned, and a scene without a shop manager just
// skips that step.
void SMainMenu::HideShop() {
    SetActive(gameOption, true);
    SetActive(shopPanel, false);
    // Back on the options, the equipped character stands on the shop's stage again.
    if (ShopManager* shop = ShopManager::GetShopManager(Ctx())) shop->SpawnCurrentPlayer();
}

void SMainMenu::ShowDisasters() {
    SetActive(gameOption, false);
    SetActive(disasterPanel, true);
}

// Closes both the shop and the disaster panel, so it works as the way back from either without
// knowing which was open.
void SMainMenu::ShowGameOptions() {
    SetActive(shopPanel, false);
    SetActive(disasterPanel, false);
    SetActive(gameOption, true);
}
