/*
 * Each context has one Application, which these static functions look up and change. The
 * background flag set here is what AudioSystem::EndFrame reads to pause sound, while permission
 * answers are remembered in a set that later checks consult.
 */
#include "platform/engine/Application.h"

#include "platform/engine/Context.h"

namespace bs {

Application& Application::Of(Context& ctx) {
    return ctx.Global<Application>();
}

void Application::EnterBackground(Context& ctx) {
    Application& app = Of(ctx);
    if (app.inBackground) return;
    // Set before the callback runs, so the callback already sees the background state, and a
    // repeated call returns above without saving twice.
    app.inBackground = true;
    ctx.log().Info("app: in the background");
    if (app.enteringBackground) app.enteringBackground();
}

void Application::EnterForeground(Context& ctx) {
    Application& app = Of(ctx);
    if (!app.inBackground) return;
    app.inBackground = false;
    ctx.log().Info("app: in the foreground");
}

void Application::SetFullScreen(Context& ctx) {
    if (Of(ctx).fullScreenAllowed) ctx.screen().fullScreen = true;
}

bool Application::HasUserAuthorizedPermission(Context& ctx, const std::string& permission) {
    Application& app = Of(ctx);
    return app.permissionPolicy == PermissionPolicy::Granted || app.granted_.contains(permission);
}

void Application::RequestUserPermission(Context& ctx, const std::string& permission) {
    Application& app = Of(ctx);
    ++app.permissionRequests;
    // A refusal is still counted as a request, but nothing is stored, so the next check fails
    // unless the permission was granted earlier.
    if (app.permissionPolicy == PermissionPolicy::Refused) {
        ctx.log().Info("permission " + permission + " refused by the player");
        return;
    }
    app.granted_.insert(permission);
    ctx.log().Info("permission " + permission + " granted by the player");
}

bool Application::OpenURL(Context& ctx, const std::string& url) {
    Application& app = Of(ctx);
    ctx.log().Info("opening " + url);
    return app.openUrl ? app.openUrl(url) : false;
}

}  // namespace bs
