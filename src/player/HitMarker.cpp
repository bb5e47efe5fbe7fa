/*
 * Switches the aim mark to its hit look and back on a timer. Show saves the normal colours, scale
 * and rotation before overwriting them, and OnFrame puts them back once the time is up.
 */
#include "player/HitMarker.h"

#include <glm/gtc/quaternion.hpp>

#include "core/ColourVision.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Image.h"

BS_COMPONENT(HitMarker, [](bs::TypeBuilder<HitMarker>& t) {
    t.Field("marks", &HitMarker::marks)
        .Field("hitColor", &HitMarker::hitColor)
        .Field("hitScale", &HitMarker::hitScale);
});

void HitMarker::ShowHit(bs::Context& ctx) {
    if (HitMarker* marker = ctx.FindObjectOfType<HitMarker>()) marker->Show();
}

void HitMarker::Show() {
    until_ = Ctx().time().Now() + kShowSeconds;
    // A further hit only extends the time. Saving again would record the hit look as the normal
    // one, and a scale of 1.5 would grow to 2.25.
    if (shown_) return;
    shown_ = true;
    colors_.clear();
    // In the colour-vision mode the hit shows in the palette's colour and as a shape too: the
    // mark turns into a cross.
    const bool colourVision = ColourVision::On(Ctx());
    for (bs::Ref<bs::Image>& mark : marks) {
        bs::Image* image = mark.Get();
        // A missing mark still takes an entry, so colours and marks keep matching by index.
        colors_.push_back(image ? image->color : glm::vec4(1.0f));
        if (image) image->color = colourVision ? ColourVision::kHit : hitColor;
    }
    if (bs::Transform* mark = AimMark()) {
        scale_ = mark->LocalScale();
        rotation_ = mark->LocalRotation();
        mark->SetLocalScale(scale_ * hitScale);
        if (colourVision)
            mark->SetLocalRotation(rotation_ * glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1)));
    }
}

// Scaling the first mark's parent spreads the marks under it together; null when there is no such
// parent.
bs::Transform* HitMarker::AimMark() const {
    const bs::Image* first = marks.empty() ? nullptr : marks.front().Get();
    return first ? first->transform().Parent() : nullptr;
}

void HitMarker::OnFrame() {
    if (!shown_ || Ctx().time().Now() < until_) return;
    shown_ = false;
    for (size_t i = 0; i < marks.size() && i < colors_.size(); ++i)
        if (bs::Image* image = marks[i].Get()) image->color = colors_[i];
    if (bs::Transform* mark = AimMark()) {
        mark->SetLocalScale(scale_);
        mark->SetLocalRotation(rotation_);
    }
}
