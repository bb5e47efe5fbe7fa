/*
 * Activates one randomly picked entry at start, or only logs a warning when the list is empty.
 */
#include "frontend/LoadingScreenRandom.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(LoadingScreenRandom, [](bs::TypeBuilder<LoadingScreenRandom>& t) {
    t.Field("loadingScreen", &LoadingScreenRandom::loadingScreen);
});

void LoadingScreenRandom::OnStart() {
    if (loadingScreen.empty())
        return Ctx().log().Warn("LoadingScreenRandom: no loading screens to choose from");
    const int pick = Ctx().random().Range(0, static_cast<int>(loadingScreen.size()));
    // The other screens are not touched, so they must already be inactive for just one to show.
    if (LoadinScreenLoadScene* screen = loadingScreen[static_cast<size_t>(pick)].Get())
        screen->object().SetActive(true);
}
