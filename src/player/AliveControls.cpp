#include "player/AliveControls.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Pointer.h"
#include "player/CameraController.h"
#include "player/PlayerStatus.h"

BS_COMPONENT(AliveControls,
             [](bs::TypeBuilder<AliveControls>& t) { t.Field("controls", &AliveControls::controls); });

namespace {
bool DrawnOrTouched(bs::Component& c) {
    return dynamic_cast<bs::Graphic*>(&c) || dynamic_cast<bs::PointerPressHandler*>(&c) ||
           dynamic_cast<bs::PointerClickHandler*>(&c) || dynamic_cast<bs::DragHandler*>(&c);
}

void Collect(bs::GameObject& o, std::vector<bs::Component*>& out) {
    for (const auto& c : o.Components())
        if (c && DrawnOrTouched(*c)) out.push_back(c.get());
    for (bs::Transform* child : o.transform().Children()) Collect(child->Object(), out);
}
}  // namespace

bool AliveControls::PlayerCanAct(bs::Context& ctx) {
    const PlayerStatus* status = PlayerStatus::currentPlayerStatus(ctx).Get();
    if (!status || status->isDead) return false;
    const CameraController* look = CameraController::staticReference(ctx).Get();
    return !look || !look->observerMode;
}

void AliveControls::OnLateFrame() {
    const bool hide = !PlayerCanAct(Ctx());
    if (hide != hidden_) SetHidden(hide);
}

void AliveControls::SetHidden(bool hidden) {
    hidden_ = hidden;
    if (!hidden) {
        for (bs::Ref<bs::Component>& c : paused_)
            if (bs::Component* p = c.Get()) p->SetEnabled(true);
        paused_.clear();
        return;
    }
    std::vector<bs::Component*> found;
    for (bs::Ref<bs::GameObject>& control : controls)
        if (bs::GameObject* o = control.Get()) Collect(*o, found);
    for (bs::Component* c : found) {
        if (!c->Enabled()) continue;  // off for reasons of its own: leave it so
        c->SetEnabled(false);
        paused_.emplace_back(c);
    }
}
