#pragma once
// The main menu: its panels (match, shop, disasters, game options), the search screen, the
// loading overlay and the nickname dialog, which opens at every visit until a nickname is stored.

#include <string>

#include "economy/NicknameAsker.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

class SMainMenu : public bs::Component, public NicknameAsker {
public:
    bs::Ref<bs::GameObject> matchPanel;
    bs::Ref<bs::GameObject> shopPanel;
    bs::Ref<bs::GameObject> gameOption;
    bs::Ref<bs::GameObject> disasterPanel;
    bs::Ref<bs::GameObject> searchMatchScreen;
    bs::Ref<bs::GameObject> loading;
    std::string communityLink;  // the invite link of the players' chat group (a setting)

    static SMainMenu* GetSMainMenu(bs::Context& ctx);

    void OnStart() override;

    void SetNick();
    void AskNickname() override { SetNick(); }
    void Discord();
    void ShowMatchPanel();
    void HideMatchPanel();
    void JoinRandomRoom();
    // Closes the search screen, which ends the search (the back key while searching).
    void HideSearchMatch();
    void Login();
    // The settings panel.
    void ShowSettings();
    // Ends the game (a desktop's way out besides closing the window).
    void Quit();
    void ShowShop();
    void HideShop();
    void ShowDisasters();
    void ShowGameOptions();
};
