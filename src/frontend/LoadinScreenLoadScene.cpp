/*
 * Runs one routine from start to scene change: wait, activate the black screen, poll until it is
 * opaque, then load sceneName.
 */
#include "frontend/LoadinScreenLoadScene.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RawImage.h"

BS_COMPONENT(LoadinScreenLoadScene, [](bs::TypeBuilder<LoadinScreenLoadScene>& t) {
    t.Field("blackScreen", &LoadinScreenLoadScene::blackScreen)
        .Field("sceneName", &LoadinScreenLoadScene::sceneName)
        .Field("loadingTimeSeconds", &LoadinScreenLoadScene::loadingTimeSeconds);
});

void LoadinScreenLoadScene::OnStart() {
    StartRoutine(Load());
}

// A missing black screen counts as drawn; otherwise the wait in Load would never end. The
// threshold just below 1 tolerates rounding in the alpha.
bool LoadinScreenLoadScene::BlackScreenDrawn() const {
    const bs::GameObject* black = blackScreen.Get();
    if (!black) return true;
    // A RawImage is preferred; any other Graphic on the object serves as the fallback.
    const bs::Graphic* image = black->GetComponent<bs::RawImage>();
    if (!image) image = black->GetComponent<bs::Graphic>();
    // Without an image there is no fade to wait for.
    return !image || image->DrawColor().a >= 0.999f;
}

bs::Routine LoadinScreenLoadScene::Load() {
    co_await bs::Wait(loadingTimeSeconds);
    if (bs::GameObject* black = blackScreen.Get()) black->SetActive(true);
    co_await bs::WaitUntil([this] { return BlackScreenDrawn(); });
    Ctx().LoadScene(sceneName);
}
