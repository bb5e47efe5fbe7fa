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
    const bs::Camera* camera = CameraController::currentCamera(Ctx()).Get();
    overlay->SetEnabled(w && camera && w->transform().Position().y > camera->transform().Position().y);
}
