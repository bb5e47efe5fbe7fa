#pragma once
// What the game asks of the application around it: its version string, the frame rate it aims at,
// the full-screen switch, opening a link in the system browser, the operating system's runtime
// permissions, and the part of the screen clear of a notch. The program hosting a client fills it in; tests
// set what they need.

#include <functional>
#include <set>
#include <string>

#include "platform/engine/Input.h"

namespace bs {

class Context;

// How the operating system answers a runtime permission check.
enum class PermissionPolicy {
    Granted,           // a desktop: every permission is there
    GrantedOnRequest,  // a phone: missing until the player allows it once
    Refused,           // the player keeps saying no
};

struct Application {
    std::string version = "0.1";
    int targetFrameRate = -1;       // -1: the platform's own pace
    bool fullScreenAllowed = true;  // a desktop window stays a window when false
    PermissionPolicy permissionPolicy = PermissionPolicy::Granted;
    // Opens a link in the system browser; unset: the link is only logged.
    std::function<bool(const std::string& url)> openUrl;
    int permissionRequests = 0;  // how often the player was asked
    // The screen's safe-area insets as the device reports them now (a phone's display cut-out);
    // asked again whenever the window changes size or the display turns, since the notch moves
    // with the phone. Unset: the insets stay as the program set them (a flag on a desktop).
    std::function<SafeInsets()> safeArea;
    // A phone's app in the background (the system's will-enter-background until its
    // did-enter-foreground): drawing and sound pause, and the system may stop the process or its
    // network at any moment. The program saves what must survive in `enteringBackground`.
    bool inBackground = false;
    std::function<void()> enteringBackground;

    static Application& Of(Context& ctx);
    // Switches the screen to full screen where the platform allows it.
    static void SetFullScreen(Context& ctx);
    static bool HasUserAuthorizedPermission(Context& ctx, const std::string& permission);
    // Asks the player; the answer holds from the next check on.
    static void RequestUserPermission(Context& ctx, const std::string& permission);
    static bool OpenURL(Context& ctx, const std::string& url);
    static void EnterBackground(Context& ctx);
    static void EnterForeground(Context& ctx);

private:
    std::set<std::string> granted_;
};

}  // namespace bs
