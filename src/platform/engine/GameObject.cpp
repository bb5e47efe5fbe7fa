/*
 * Keeps a scene object's components and its active state, and decides when component callbacks are
 * due. Adding a component ends in Attach, which hands it to the context; activation and
 * reparenting both end in RefreshActive, which walks down the tree. While constructing_ is set,
 * neither path runs callbacks.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

namespace bs {

GameObject::GameObject(Context& ctx, std::string name) : ctx_(ctx), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetLayerRecursively(int layer) {
    SetLayer(layer);
    for (Transform* c : transform_.Children()) c->Object().SetLayerRecursively(layer);
}

GameObject* GameObject::Parent() const {
    Transform* p = transform_.Parent();
    return p ? &p->Object() : nullptr;
}

GameObject* GameObject::Find(std::string_view path) const {
    Transform* t = transform_.Find(path);
    return t ? &t->Object() : nullptr;
}

Component* GameObject::AddComponent(std::string_view className) {
    const ComponentType* type = ComponentRegistry::Global().Find(className);
    if (!type || !type->create) {
        ctx_.log().Error("AddComponent: unknown component type \"" + std::string(className) + "\"");
        return nullptr;
    }
    auto c = type->create();
    Component* raw = c.get();
    Attach(std::move(c), type->hooks, type);
    return raw;
}

Component* GameObject::GetComponentByClassName(std::string_view className) const {
    for (const auto& c : components_)
        if (!c->IsDestroying() && c->ClassName() == className) return c.get();
    return nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> c, uint32_t hooks, const ComponentType* type) {
    Component* raw = c.get();
    raw->object_ = this;
    raw->hooks_ = hooks;
    // The template AddComponent passes no type, so it is looked up by the component's dynamic
    // class.
    raw->type_ = type ? type : ComponentRegistry::Global().Find(typeid(*raw));
    // A component added to an object already being destroyed takes over its mark, so component
    // lookups skip it.
    raw->destroying_ = destroying_;
    components_.push_back(std::move(c));
    if (!constructing_) ctx_.RunCreated(*raw);
}

void GameObject::MarkDestroying() {
    destroying_ = true;
    for (auto& c : components_) c->destroying_ = true;
    for (Transform* child : transform_.Children()) child->Object().MarkDestroying();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (!constructing_) RefreshActive(true);
}

void GameObject::OnParentChanged() {
    if (!constructing_) RefreshActive(true);
}

void GameObject::RefreshActive(bool runCallbacks) {
    GameObject* parent = Parent();
    bool now = activeSelf_ && (!parent || parent->activeInHierarchy_);
    // Descendants depend on this value, so an unchanged one ends the walk: activating a child
    // under an inactive parent stops here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Callbacks may add components or children, or flip the state again: re-read as we go.
    for (size_t i = 0; i < components_.size() && activeInHierarchy_ == now; ++i) {
        Component& c = *components_[i];
        if (!runCallbacks) continue;
        if (now) {
            ctx_.RunCreated(c);
        } else {
            c.StopAllRoutines();
            if (c.enabledCalled_) ctx_.CallDisable(c);
        }
    }
    // If a callback flipped the state, the nested call has already walked the children with the
    // newer value.
    if (activeInHierarchy_ != now) return;
    // A copy, because callbacks may reparent children during the loop.
    auto children = transform_.Children();
    for (Transform* child : children) child->Object().RefreshActive(runCallbacks);
}

}  // namespace bs
