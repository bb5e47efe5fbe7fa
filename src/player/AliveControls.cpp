/*
 * Checks each late frame whether the local player can act and has hands, and switches two groups
 * of controls when an answer changes. Hiding a group disables its drawing and touch components and
 * remembers them in paused; showing it enables exactly those again.
 */
#include "player/AliveControls.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Pointer.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"
#include "player/WeaponManager.h"

BS_COMPONENT(AliveControls, [](bs::TypeBuilder<AliveControls>& t) {
    t.Field("controls", &AliveControls::controls).Field("handControls", &AliveControls::handControls);
});

namespace {
// Other kinds of component are left running while the controls are hidden.
bool DrawnOrTouched(bs::Component& c) {
    return dynamic_cast<bs::Graphic*>(&c) || dynamic_cast<bs::PointerPressHandler*>(&c) ||
           dynamic_cast<bs::PointerClickHandler*>(&c) || dynamic_cast<bs::DragHandler*>(&c);
}

// Does not check whether objects are active, so components on inactive children are paused too.
void Collect(bs::GameObject& o, std::vector<bs::Component*>& out) {
    for (const auto& c : o.Components())
        if (c && DrawnOrTouched(*c)) out.push_back(c.get());
    for (bs::Transform* child : o.transform().Children()) Collect(child->Object(), out);
}
}  // namespace

bool AliveControls::PlayerCanAct(bs::Context& ctx) {
    const PlayerStatus* status = PlayerStatus::currentPlayerStatus(ctx).Get();
    // No status counts as unable to act, whereas a missing look controller below does not hold the
    // player back.
    if (!status || status->isDead) return false;
    const CameraController* look = CameraController::staticReference(ctx).Get();
    return !look || !look->observerMode;
}

bool AliveControls::PlayerHasHands(bs::Context& ctx) {
    const PlayerController* controller = PlayerController::GetPlayerController(ctx);
    const bs::GameObject* body = controller ? controller->CharacterObject() : nullptr;
    return body && body->GetComponent<WeaponManager>();
}

void AliveControls::OnLateFrame() {
    bs::Context& ctx = Ctx();
    const bool act = PlayerCanAct(ctx);
    // SetHidden runs only on a change; a group starts as shown, which matches its empty paused
    // list.
    if (alive_.hidden != !act) alive_.SetHidden(controls, !act);
    // Hands also require being able to act, so death hides this group as well.
    const bool hands = act && PlayerHasHands(ctx);
    if (hands_.hidden != !hands) hands_.SetHidden(handControls, !hands);
}

void AliveControls::Group::SetHidden(const std::vector<bs::Ref<bs::GameObject>>& controls, bool hide) {
    hidden = hide;
    if (!hide) {
        // An entry whose component can no longer be reached is skipped.
        for (bs::Ref<bs::Component>& c : paused)
            if (bs::Component* p = c.Get()) p->SetEnabled(true);
        paused.clear();
        return;
    }
    std::vector<bs::Component*> found;
    for (const bs::Ref<bs::GameObject>& control : controls)
        if (bs::GameObject* o = control.Get()) Collect(*o, found);
    for (bs::Component* c : found) {
        // This also keeps a component reached twice, through nested controls, from being recorded
        // twice.
        if (!c->Enabled()) continue;  // off for reasons of its own: leave it so
        c->SetEnabled(false);
        paused.emplace_back(c);
    }
}
