#pragma once
// The match HUD's clock, the top banner, the waiting panel, the in-match menu
// and the way out of the room. One per gameplay scene, not networked: the
// shared remote calls reach it on every client, and the room server's own
// words (a restart coming) go to its banner too.

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetworkCallbacks.h"

namespace bs {
class Context;
class GameObject;
class Text;
class UIRect;
class Canvas;
}  // namespace bs

class ModeManager : public bs::Component, public bs::net::NetworkCallbacks {
public:
    static constexpr const char* TRIGGER_OPEN_TIME = "OpenTime";

    // The mode whose controller the waiting panel starts; nothing changes it.
    static std::string& currentGameMode(bs::Context& ctx);

    bs::Ref<bs::GameObject> waitingPlayersPanel;
    bs::Ref<bs::Text> timeText;
    bs::Ref<bs::UIRect> topAlert;  // carries an Animator; its first child holds the banner's text
    bs::Ref<bs::Canvas> menu;

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnServerNotice(const std::string& text) override;

    // Two digits each, "mm:ss".
    void SetTime(int minutes, int seconds);
    void ShowTopAlert(const std::string& str);
    void HideWaitingPanel();
    void ShowMenu();
    void HideMenu();
    void LeaveRoom();

    // "05" for 5, "12" for 12, "123" for 123.
    static std::string TwoDigits(int value);
};
