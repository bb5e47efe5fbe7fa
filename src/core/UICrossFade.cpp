/*
 * Finds the object's graphic, trying a RawImage before any other kind, and fades its alpha from
 * fromAlpha to toAlpha; an object without a graphic is left alone.
 */
#include "core/UICrossFade.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RawImage.h"

BS_COMPONENT(UICrossFade, [](bs::TypeBuilder<UICrossFade>& t) {
    t.Field("seconds", &UICrossFade::seconds)
        .Field("fromAlpha", &UICrossFade::fromAlpha)
        .Field("toAlpha", &UICrossFade::toAlpha)
        .Field("onStart", &UICrossFade::onStart)
        .Method("Fade", &UICrossFade::Fade);
});

void UICrossFade::OnStart() {
    if (onStart) Fade();
}

void UICrossFade::Fade() {
    bs::Graphic* graphic = object().GetComponent<bs::RawImage>();
    if (!graphic) graphic = object().GetComponent<bs::Graphic>();
    if (!graphic) return;
    // The zero-length fade sets the starting alpha, so the timed one begins there.
    graphic->CrossFadeAlpha(fromAlpha, 0.0f);
    graphic->CrossFadeAlpha(toAlpha, seconds);
}
