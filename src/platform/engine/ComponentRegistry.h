#pragma once
// Component types by class name, with the fields that scene and template data
// may set and the methods that data may bind to events.
//
// Registration, once per type, in the type's source file:
//
//   BS_COMPONENT(Interval, [](bs::TypeBuilder<Interval>& t) {
//       t.Field("time", &Interval::time);
//   });

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Value.h"

namespace bs {

// Finds objects named by path in the data being instantiated.
class RefResolver {
public:
    virtual ~RefResolver() = default;
    virtual GameObject* Resolve(const std::string& path) = 0;
};

// Applies one converted field value to a new component; false with error set on failure.
using FieldSetter = std::function<bool(Component&, RefResolver&, std::string& error)>;

struct FieldInfo {
    std::string name;
    // Checks and converts a data value once; the setter applies it to each instance.
    std::function<bool(const Value&, FieldSetter&, std::string& error)> compile;
};

struct MethodInfo {
    std::string name;
    std::function<void(Component&, const Value& arg)> invoke;
};

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    uint32_t hooks = 0;
    // Its live instances are kept on a list in their context (see Context::FindListed).
    bool listed = false;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
};

class ComponentRegistry {
public:
    // Filled during static initialisation, read-only afterwards.
    static ComponentRegistry& Global();
    ComponentType& Add(ComponentType type);
    const ComponentType* Find(std::string_view name) const;
    const ComponentType* Find(std::type_index type) const;
    std::vector<std::string> Names() const;

private:
    std::vector<std::unique_ptr<ComponentType>> types_;
};

// ---- value conversion for fields ----
bool FromValue(const Value& v, bool& out, std::string& err);
bool FromValue(const Value& v, int& out, std::string& err);
bool FromValue(const Value& v, float& out, std::string& err);
bool FromValue(const Value& v, double& out, std::string& err);
bool FromValue(const Value& v, std::string& out, std::string& err);
bool FromValue(const Value& v, glm::vec2& out, std::string& err);
bool FromValue(const Value& v, glm::vec3& out, std::string& err);
bool FromValue(const Value& v, glm::vec4& out, std::string& err);
bool FromValue(const Value& v, glm::quat& out, std::string& err);  // euler degrees [x, y, z]

template <class E>
    requires std::is_enum_v<E>
bool FromValue(const Value& v, E& out, std::string& err) {
    int i = 0;
    if (!FromValue(v, i, err)) return false;
    out = static_cast<E>(i);
    return true;
}

template <class T>
bool FromValue(const Value& v, std::vector<T>& out, std::string& err) {
    if (!v.IsArray()) {
        err = std::string("expected an array, got ") + v.KindName();
        return false;
    }
    out.clear();
    for (size_t i = 0; i < v.Items().size(); ++i) {
        T item{};
        if (!FromValue(v.Items()[i], item, err)) {
            err = "item " + std::to_string(i) + ": " + err;
            return false;
        }
        out.push_back(std::move(item));
    }
    return true;
}

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsRefVector : std::false_type {};
template <class T>
struct IsRefVector<std::vector<Ref<T>>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsEvent : std::false_type {};
template <>
struct IsEvent<Event<>> : std::true_type {};

// Resolves a path to a Ref of the wanted kind; a null path gives a missing Ref.
template <class T>
bool ResolveRef(const std::string& path, RefResolver& r, Ref<T>& out, std::string& err) {
    if (path.empty()) {
        out.Reset();
        return true;
    }
    GameObject* o = r.Resolve(path);
    if (!o) {
        err = "no object at path \"" + path + "\"";
        return false;
    }
    if constexpr (std::is_same_v<T, GameObject>) {
        out = Ref<GameObject>(o);
    } else if constexpr (std::is_same_v<T, Transform>) {
        static_assert(!std::is_same_v<T, Transform>, "refer to the GameObject instead");
    } else {
        T* c = o->GetComponent<T>();
        if (!c) {
            err = "object \"" + path + "\" has no component of the field's type";
            return false;
        }
        out = Ref<T>(c);
    }
    return true;
}

bool PathOf(const Value& v, std::string& path, std::string& err);
// Binds data listeners {"target": path, "component": class, "method": name, "arg": value} to an event.
bool CompileEvent(const Value& v, std::function<bool(Event<>&, RefResolver&, std::string&)>& bind,
                  std::string& err);
}  // namespace detail

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& t) : type_(t) {}

    // For kinds looked up every frame: the context lists their enabled instances, so a lookup
    // does not walk every object of the scene.
    TypeBuilder& Listed() {
        type_.listed = true;
        return *this;
    }

    template <class M>
    TypeBuilder& Field(const char* name, M C::*member) {
        FieldInfo f;
        f.name = name;
        f.compile = [member](const Value& v, FieldSetter& setter, std::string& err) -> bool {
            if constexpr (detail::IsRef<M>::value) {
                std::string path;
                if (!detail::PathOf(v, path, err)) return false;
                setter = [member, path](Component& c, RefResolver& r, std::string& e) {
                    return detail::ResolveRef(path, r, static_cast<C&>(c).*member, e);
                };
                return true;
            } else if constexpr (detail::IsRefVector<M>::value) {
                using T = typename detail::IsRefVector<M>::Target;
                std::vector<std::string> paths;
                if (!FromValue(v, paths, err)) return false;
                setter = [member, paths](Component& c, RefResolver& r, std::string& e) {
                    auto& out = static_cast<C&>(c).*member;
                    out.clear();
                    for (const auto& p : paths) {
                        Ref<T> ref;
                        if (!detail::ResolveRef(p, r, ref, e)) return false;
                        out.push_back(ref);
                    }
                    return true;
                };
                return true;
            } else if constexpr (detail::IsEvent<M>::value) {
                std::function<bool(Event<>&, RefResolver&, std::string&)> bind;
                if (!detail::CompileEvent(v, bind, err)) return false;
                setter = [member, bind](Component& c, RefResolver& r, std::string& e) {
                    return bind(static_cast<C&>(c).*member, r, e);
                };
                return true;
            } else {
                M value{};
                if (!FromValue(v, value, err)) return false;
                setter = [member, value](Component& c, RefResolver&, std::string&) {
                    static_cast<C&>(c).*member = value;
                    return true;
                };
                return true;
            }
        };
        type_.fields.push_back(std::move(f));
        return *this;
    }

    // A field with its own conversion: fn(const Value&, C&, std::string& err) -> bool.
    template <class Fn>
    TypeBuilder& Custom(const char* name, Fn fn) {
        FieldInfo f;
        f.name = name;
        f.compile = [fn](const Value& v, FieldSetter& setter, std::string&) -> bool {
            setter = [fn, v](Component& c, RefResolver&, std::string& e) { return fn(v, static_cast<C&>(c), e); };
            return true;
        };
        type_.fields.push_back(std::move(f));
        return *this;
    }

    // A method that scene data may bind to an event (a button click).
    TypeBuilder& Method(const char* name, void (C::*fn)()) {
        type_.methods.push_back({name, [fn](Component& c, const Value&) { (static_cast<C&>(c).*fn)(); }});
        return *this;
    }
    template <class A>
    TypeBuilder& Method(const char* name, void (C::*fn)(A)) {
        using Arg = std::decay_t<A>;
        type_.methods.push_back({name, [fn](Component& c, const Value& v) {
                                     Arg a{};
                                     std::string err;
                                     if (FromValue(v, a, err)) (static_cast<C&>(c).*fn)(a);
                                 }});
        return *this;
    }

private:
    ComponentType& type_;
};

template <class C>
struct ComponentRegistrar {
    explicit ComponentRegistrar(const char* name, void (*describe)(TypeBuilder<C>&) = nullptr) {
        ComponentType t;
        t.name = name;
        t.type = typeid(C);
        t.hooks = HooksOf<C>();
        if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
            t.create = [] { return std::unique_ptr<Component>(new C()); };
        ComponentType& added = ComponentRegistry::Global().Add(std::move(t));
        TypeBuilder<C> b(added);
        if (describe) describe(b);
    }
};

#define BS_CONCAT_INNER(a, b) a##b
#define BS_CONCAT(a, b) BS_CONCAT_INNER(a, b)
// Registers a component type under its class name, with an optional field description.
#define BS_COMPONENT(Type, ...) \
    [[maybe_unused]] static ::bs::ComponentRegistrar<Type> BS_CONCAT(bsRegistrar_, __LINE__)(#Type, ##__VA_ARGS__)

}  // namespace bs

// The same under a chosen class name (for types inside namespaces).
#define BS_COMPONENT_NAMED(Type, Name, ...) \
    [[maybe_unused]] static ::bs::ComponentRegistrar<Type> BS_CONCAT(bsRegistrar_, __LINE__)(Name, ##__VA_ARGS__)
