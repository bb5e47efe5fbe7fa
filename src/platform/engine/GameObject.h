#pragma once
// A scene object: name, engine tag, layer, active flag, transform, components
// and children. Objects are created and destroyed through their Context.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"

namespace bs {

class Context;

class GameObject {
public:
    GameObject(Context& ctx, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Context& Ctx() const { return ctx_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer & 31; }
    // Sets the layer of this object and of every descendant.
    void SetLayerRecursively(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    // Itself and all its parents active.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Marked to survive scene loads (only meaningful on root objects).
    bool SurvivesLoads() const { return persistent_; }
    void SetSurvivesLoads(bool persistent) { persistent_ = persistent; }
    bool IsDestroying() const { return destroying_; }

    GameObject* Parent() const;
    // A descendant by relative path "A/B/C"; nullptr when missing.
    GameObject* Find(std::string_view path) const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c), HooksOf<T>(), nullptr);
        return raw;
    }
    // Adds a registered component type by its class name; nullptr if unknown.
    Component* AddComponent(std::string_view className);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
        return out;
    }
    // Searches this object and its descendants (depth first).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const Transform* child : transform_.Children())
            if (T* t = child->Object().template GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->Parent())
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    Component* GetComponentByClassName(std::string_view className) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    const Lifetime& Life() const { return life_; }
    Ref<GameObject> Self() { return Ref<GameObject>(this); }

    // Called by Transform after reparenting.
    void OnParentChanged();

private:
    friend class Context;
    friend class Resources;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
        for (const Transform* child : transform_.Children())
            child->Object().template CollectInChildren<T>(out, includeInactive);
    }
    void Attach(std::unique_ptr<Component> c, uint32_t hooks, const ComponentType* type);
    void RefreshActive(bool runCallbacks);
    void MarkDestroying();

    Context& ctx_;
    Transform transform_{*this};
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool persistent_ = false;
    bool destroying_ = false;
    bool constructing_ = false;  // built from data; callbacks wait for the whole tree
    unsigned long long serial_ = 0;  // its place in the context's creation order
    std::vector<std::unique_ptr<Component>> components_;
    Lifetime life_;
};

}  // namespace bs
