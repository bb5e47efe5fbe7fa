/*
 * Two paths lead out of the logo, the timed routine and a lifted touch, and both end in
 * LoadMainMenu, where leaving_ lets only the first one load the scene.
 */
#include "frontend/LogoScript.h"

#include <algorithm>

#include "economy/LocalProfile.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/Input.h"

BS_COMPONENT(LogoScript,
             [](bs::TypeBuilder<LogoScript>& t) { t.Method("LoadMainMenu", &LogoScript::LoadMainMenu); });

void LogoScript::OnStart() {
    // Read before the flag is set below, so the very first start still counts as not skippable.
    skippable_ = LocalProfile::GetBool(Ctx(), PROPERTY_LOGO_SEEN, false);
    if (!skippable_) LocalProfile::SetBool(Ctx(), PROPERTY_LOGO_SEEN, true);
    StartRoutine(WaitThenLoad());
}

void LogoScript::OnFrame() {
    if (!skippable_ || leaving_) return;
    // A tap is over when its touch is lifted, also when press and release came in one frame.
    const auto& touches = Ctx().input().Touches();
    if (std::any_of(touches.begin(), touches.end(),
                    [](const bs::Touch& t) { return t.phase == bs::TouchPhase::Ended; })) {
        Ctx().log().Info("logo skipped");
        LoadMainMenu();
    }
}

bs::Routine LogoScript::WaitThenLoad() {
    co_await bs::Wait(kSeconds);
    LoadMainMenu();
}

void LogoScript::LoadMainMenu() {
    // The routine may still wake after a tap has begun the change of scene.
    if (leaving_) return;
    leaving_ = true;
    Ctx().LoadScene("LoadingTest");
}
