/*
 * Flattens the active interface into one list in drawing order and answers questions about it by
 * walking that list. Canvases with a turn of their own are sorted, synced and then expanded depth
 * first, parents before children. Hit testing walks the list backwards so that the topmost element
 * wins, while the search for what lies under an element walks it forwards and stops there.
 */
#include "platform/ui/UITree.h"

#include <algorithm>

#include "platform/engine/Context.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace bs {

namespace {

void Collect(GameObject& o, std::vector<GameObject*>& out) {
    if (!o.ActiveInHierarchy() || o.IsDestroying()) return;
    out.push_back(&o);
    for (Transform* child : o.transform().Children()) {
        const auto* canvas = child->Object().GetComponent<Canvas>();
        // CollectInterface gives such a canvas its own turn, so descending here would list its
        // subtree twice. With the canvas component disabled it gets no turn, and its objects stay
        // in this one.
        if (canvas && canvas->IsActiveAndEnabled() && canvas->overrideSorting) continue;  // its own turn
        Collect(child->Object(), out);
    }
}

bool IsHitTarget(const Component& c) {
    if (!c.IsActiveAndEnabled()) return false;
    // For a graphic raycastTarget alone decides, even if it also implements a pointer handler.
    if (auto* g = dynamic_cast<const Graphic*>(&c)) return g->raycastTarget;
    return dynamic_cast<const PointerPressHandler*>(&c) || dynamic_cast<const PointerClickHandler*>(&c) ||
           dynamic_cast<const DragHandler*>(&c);
}

bool FiltersAccept(GameObject& object, glm::vec2 p) {
    for (GameObject* o = &object; o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            auto* filter = dynamic_cast<const RaycastFilter*>(c.get());
            if (filter && c->Enabled() && !c->IsDestroying() && !filter->IsRaycastLocationValid(p))
                return false;
        }
        // Filters on the nearest canvas's object still count; those above it do not.
        if (o->GetComponent<Canvas>()) break;
    }
    return true;
}

bool Shows(const GameObject& o) {
    // An enabled joystick decides for the whole object, whatever graphics sit beside it.
    if (auto* stick = o.GetComponent<Joystick>(); stick && stick->IsActiveAndEnabled())
        return stick->Visible();
    for (const auto& c : o.Components()) {
        auto* g = dynamic_cast<const Graphic*>(c.get());
        if (!g || !g->IsActiveAndEnabled() || g->DrawColor().a <= 0.0f) continue;
        if (auto* text = dynamic_cast<const Text*>(g); text && text->text.empty()) continue;
        return true;
    }
    return false;
}

bool Under(const GameObject& o, const std::vector<const GameObject*>& roots) {
    for (const GameObject* p = &o; p; p = p->Parent())
        if (std::find(roots.begin(), roots.end(), p) != roots.end()) return true;
    return false;
}

}  // namespace

std::vector<Rect> ShownRectsUnder(Context& ctx, const GameObject& top,
                                  const std::vector<const GameObject*>& except) {
    std::vector<Rect> out;
    for (GameObject* o : CollectInterface(ctx)) {
        // Ends before top, so its children and later turns are left out too. If top is not in the
        // list, the whole interface is considered.
        if (o == &top) break;
        UIRect* rect = o->GetComponent<UIRect>();
        if (!rect || !rect->IsActiveAndEnabled() || rect->ignoreSafeArea || !Shows(*o) || Under(*o, except))
            continue;
        out.push_back(rect->ScreenRect());
    }
    return out;
}

std::vector<GameObject*> CollectInterface(Context& ctx) {
    std::vector<Canvas*> turns;
    for (Canvas* c : ctx.FindObjectsOfType<Canvas>())
        if (c->IsActiveAndEnabled() && c->OwnsTurn()) turns.push_back(c);
    // Stable, so canvases of equal order keep the order in which they were found.
    std::stable_sort(turns.begin(), turns.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<GameObject*> out;
    for (Canvas* c : turns) {
        // Brings a root canvas up to the current screen before callers measure the elements under
        // it.
        c->Sync();
        Collect(c->object(), out);
    }
    return out;
}

bool AcceptsHit(GameObject& object, glm::vec2 p) {
    if (!object.ActiveInHierarchy() || object.IsDestroying()) return false;
    UIRect* rect = object.GetComponent<UIRect>();
    if (!rect || !rect->IsActiveAndEnabled()) return false;
    bool target = std::any_of(object.Components().begin(), object.Components().end(),
                              [](const auto& c) { return !c->IsDestroying() && IsHitTarget(*c); });
    return target && rect->ContainsScreenPoint(p) && FiltersAccept(object, p);
}

bool IsModalLayer(const GameObject& object) {
    const auto* canvas = object.GetComponent<Canvas>();
    return canvas && canvas->IsActiveAndEnabled() && canvas->OwnsTurn() && canvas->backdrop.a > 0.0f;
}

// With the list A, A1, M, M1 and M a modal layer's root, a point that M1 refuses returns M, and A1
// is never asked.
GameObject* RaycastInterface(Context& ctx, glm::vec2 p) {
    std::vector<GameObject*> all = CollectInterface(ctx);
    // A layer's root comes first in its turn: reached from above, nothing of the layer took the
    // point, and a modal layer's backdrop takes it before anything drawn under it can.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (AcceptsHit(**it, p) || IsModalLayer(**it)) return *it;
    return nullptr;
}

}  // namespace bs
