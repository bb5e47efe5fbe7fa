/*
 * Compares the text with a remembered copy on each physics step and starts an animation when the
 * two differ. The animation either moves the scale from fromScale back to the scale read at start,
 * or switches a referenced dialog animation off and on again. StartAnimation is also registered by
 * name, so it can run without a text change.
 */
#include "frontend/TextChangeAnimation.h"

#include <glm/geometric.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Text.h"

BS_COMPONENT(TextChangeAnimation, [](bs::TypeBuilder<TextChangeAnimation>& t) {
    t.Field("fromScale", &TextChangeAnimation::fromScale)
        .Field("speed", &TextChangeAnimation::speed)
        .Field("useDialogAnimation", &TextChangeAnimation::useDialogAnimation)
        .Field("dialogAnimation", &TextChangeAnimation::dialogAnimation)
        .Method("StartAnimation", &TextChangeAnimation::StartAnimation);
});

void TextChangeAnimation::OnStart() {
    if (auto* text = object().GetComponent<bs::Text>()) currentText = text->text;
    toScale = transform().LocalScale();
}

void TextChangeAnimation::OnPhysicsStep() {
    if (animation) {
        glm::vec3 s = transform().LocalScale();
        glm::vec3 gap = toScale - s;
        float len = glm::length(gap), step = speed * Ctx().time().DeltaTime();
        // At speed 20 and a step of 0.02 s the scale moves 0.4 at a time. A gap no longer than
        // that is closed exactly, which also keeps a zero gap out of the division below.
        if (len <= step) {
            transform().SetLocalScale(toScale);
            animation = false;
        } else {
            transform().SetLocalScale(s + gap / len * step);
        }
    }
    auto* text = object().GetComponent<bs::Text>();
    if (text && text->text != currentText) {
        StartAnimation();
        currentText = text->text;
    }
}

void TextChangeAnimation::StartAnimation() {
    if (useDialogAnimation) {
        if (DialogAnimation* d = dialogAnimation.Get()) {
            d->SetEnabled(false);
            d->SetEnabled(true);
        }
        return;
    }
    transform().SetLocalScale(fromScale);
    animation = true;
}
