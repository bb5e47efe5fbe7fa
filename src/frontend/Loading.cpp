/*
 * Picks a random model name at start, renders its preview into the RawImage on the same object,
 * and adds the component that moves the icon.
 */
#include "frontend/Loading.h"

#include "frontend/CircleMoviment.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/render/ModelPreview.h"
#include "platform/ui/RawImage.h"

BS_COMPONENT(Loading, [](bs::TypeBuilder<Loading>& t) { t.Field("icons", &Loading::icons); });

void Loading::OnStart() {
    // An empty list has nothing to index, so the preview is skipped, but the movement is still
    // added.
    if (!icons.empty()) {
        choosedIcon = icons[static_cast<size_t>(Ctx().random().Range(0, static_cast<int>(icons.size())))];
        auto preview = bs::render::RenderModelPreview(Ctx(), choosedIcon, kIconSize, glm::vec4(0.0f));
        if (auto* image = object().GetComponent<bs::RawImage>()) {
            image->texture = preview;
        } else {
            Ctx().log().Debug("Loading: no image to show the preview of \"" + choosedIcon + "\" on");
        }
    }
    object().AddComponent<CircleMoviment>();
}
