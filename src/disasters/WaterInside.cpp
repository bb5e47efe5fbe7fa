/*
 * Once a frame compares the heights of the water object and the current camera, and switches the
 * overlay image and that camera's fog override together.
 */
#include "disasters/WaterInside.h"

#include "disasters/Water.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "player/CameraController.h"

BS_COMPONENT(WaterInside, [](bs::TypeBuilder<WaterInside>& t) {
    t.Field("water", &WaterInside::water).Field("waterDensityImage", &WaterInside::waterDensityImage);
});

void WaterInside::OnFrame() {
    bs::Image* overlay = waterDensityImage.Get();
    if (!overlay) return;
    const Water* w = water.Get();
    bs::Camera* camera = CameraController::currentCamera(Ctx()).Get();
    const bool under = w && camera && w->transform().Position().y > camera->transform().Position().y;
    overlay->SetEnabled(under);
    bs::Camera* fogged = fogged_.Get();
    // The override is taken back when the view surfaces or another camera becomes current;
    // otherwise the camera fogged before would keep its fog.
    if (fogged && (!under || fogged != camera)) fogged->overrideFog = false;
    fogged_ = bs::Ref<bs::Camera>(under ? camera : nullptr);
    if (!under) return;
    camera->overrideFog = true;
    camera->fogColor = glm::vec4(glm::vec3(overlay->color), 1.0f);
    camera->fogDensity = kFogDensity;
    camera->fogTop = w->transform().Position().y;
}
