/*
 * Waits in a routine, then loads the scene "LoadingTest". LoadMainMenu is also registered by name,
 * so it can be invoked without the wait.
 */
#include "frontend/LogoScript.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(LogoScript,
             [](bs::TypeBuilder<LogoScript>& t) { t.Method("LoadMainMenu", &LogoScript::LoadMainMenu); });

void LogoScript::OnStart() {
    StartRoutine(WaitThenLoad());
}

bs::Routine LogoScript::WaitThenLoad() {
    co_await bs::Wait(kSeconds);
    LoadMainMenu();
}

void LogoScript::LoadMainMenu() {
    Ctx().LoadScene("LoadingTest");
}
