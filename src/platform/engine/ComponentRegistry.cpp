/*
 * Looks up component types by name or C++ type and turns data values into typed fields and event
 * listeners. Work is split in two: a value is checked and converted once, then the result is
 * applied to each instance, when object paths can be resolved. The FromValue overloads return
 * false with a message in err, and callers pass that upwards. Listener compilation relies on the
 * global registry already holding the types that the data names.
 */
#include "platform/engine/ComponentRegistry.h"

#include <cmath>

namespace bs {

const FieldInfo* ComponentType::FindField(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* ComponentType::FindMethod(std::string_view n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

// A function-local static is built on first use, so registrars in any source file can add to it
// during static initialisation, whatever order those files are initialised in.
ComponentRegistry& ComponentRegistry::Global() {
    static ComponentRegistry registry;
    return registry;
}

ComponentType& ComponentRegistry::Add(ComponentType type) {
    // Each type has its own allocation, so references and pointers to it stay valid when types_
    // grows.
    types_.push_back(std::make_unique<ComponentType>(std::move(type)));
    return *types_.back();
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    // With duplicate names the first one registered wins.
    for (const auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
    for (const auto& t : types_)
        if (t->type == type) return t.get();
    return nullptr;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    for (const auto& t : types_) out.push_back(t->name);
    return out;
}

static bool Expect(const Value& v, Value::Kind k, const char* what, std::string& err) {
    if (v.GetKind() == k) return true;
    err = std::string("expected ") + what + ", got " + v.KindName();
    return false;
}

bool FromValue(const Value& v, bool& out, std::string& err) {
    if (!Expect(v, Value::Kind::Bool, "a boolean", err)) return false;
    out = v.AsBool();
    return true;
}

bool FromValue(const Value& v, int& out, std::string& err) {
    if (!v.IsInteger()) {
        err = std::string("expected an integer, got ") + (v.IsNumber() ? "a fraction" : v.KindName());
        return false;
    }
    double d = v.AsNumber();
    // Checked before the cast, since converting an out-of-range double to int is undefined.
    // 2147483647 passes; 2147483648 is refused.
    if (d < -2147483648.0 || d > 2147483647.0) {
        err = "integer out of range";
        return false;
    }
    out = static_cast<int>(d);
    return true;
}

bool FromValue(const Value& v, double& out, std::string& err) {
    if (!Expect(v, Value::Kind::Number, "a number", err)) return false;
    out = v.AsNumber();
    return true;
}

bool FromValue(const Value& v, float& out, std::string& err) {
    double d = 0;
    if (!FromValue(v, d, err)) return false;
    out = static_cast<float>(d);
    return true;
}

bool FromValue(const Value& v, std::string& out, std::string& err) {
    if (!Expect(v, Value::Kind::String, "a string", err)) return false;
    out = v.AsString();
    return true;
}

template <int N>
static bool Floats(const Value& v, float* out, std::string& err) {
    if (!v.IsArray() || v.Items().size() != N) {
        err = "expected an array of " + std::to_string(N) + " numbers";
        return false;
    }
    // Elements are written as they are checked, so on failure out may already hold the earlier
    // ones: [1, 2, "x"] sets two floats and then returns false.
    for (int i = 0; i < N; ++i) {
        const Value& e = v.Items()[static_cast<size_t>(i)];
        if (!e.IsNumber()) {
            err = "expected an array of " + std::to_string(N) + " numbers";
            return false;
        }
        out[i] = static_cast<float>(e.AsNumber());
    }
    return true;
}

bool FromValue(const Value& v, glm::vec2& out, std::string& err) { return Floats<2>(v, &out.x, err); }
bool FromValue(const Value& v, glm::vec3& out, std::string& err) { return Floats<3>(v, &out.x, err); }

bool FromValue(const Value& v, glm::vec4& out, std::string& err) {
    // Colours may leave out alpha.
    if (v.IsArray() && v.Items().size() == 3) {
        // [1, 0, 0] becomes (1, 0, 0, 1). This holds for every vec4 field, not just colours.
        glm::vec3 c;
        if (!Floats<3>(v, &c.x, err)) return false;
        out = glm::vec4(c, 1.0f);
        return true;
    }
    return Floats<4>(v, &out.x, err);
}

bool FromValue(const Value& v, glm::quat& out, std::string& err) {
    glm::vec3 e;
    if (!Floats<3>(v, &e.x, err)) return false;
    // glm takes Euler angles in radians: [0, 90, 0] gives a quarter turn about y.
    out = glm::quat(glm::radians(e));
    return true;
}

namespace detail {

bool PathOf(const Value& v, std::string& path, std::string& err) {
    if (v.IsNull()) {
        // Null is passed on as an empty path, which ResolveRef turns into a missing Ref.
        path.clear();
        return true;
    }
    if (!v.IsString()) {
        err = std::string("expected an object path (a string) or null, got ") + v.KindName();
        return false;
    }
    path = v.AsString();
    return true;
}

// Names of types and methods are checked here, so a misspelt one fails before any instance is
// built. Paths wait for bind, because each instance has its own objects.
bool CompileEvent(const Value& v, std::function<bool(Event<>&, RefResolver&, std::string&)>& bind,
                  std::string& err) {
    if (!v.IsArray()) {
        err = std::string("expected an array of listeners, got ") + v.KindName();
        return false;
    }
    struct Binding {
        std::string path;
        const ComponentType* type;
        const MethodInfo* method;
        Value arg;
    };
    std::vector<Binding> bindings;
    for (const Value& item : v.Items()) {
        const Value* target = item.Find("target");
        const Value* comp = item.Find("component");
        const Value* method = item.Find("method");
        if (!target || !target->IsString() || !comp || !comp->IsString() || !method || !method->IsString()) {
            err = "a listener needs \"target\", \"component\" and \"method\" strings";
            return false;
        }
        const ComponentType* t = ComponentRegistry::Global().Find(comp->AsString());
        if (!t) {
            err = "unknown component type \"" + comp->AsString() + "\" in listener";
            return false;
        }
        const MethodInfo* m = t->FindMethod(method->AsString());
        if (!m) {
            err = "component " + t->name + " has no bindable method \"" + method->AsString() + "\"";
            return false;
        }
        const Value* arg = item.Find("arg");
        // A listener without "arg" gets a default Value, which methods taking no argument ignore.
        bindings.push_back({target->AsString(), t, m, arg ? *arg : Value()});
    }
    // The bindings are captured by copy, as bind is kept and called after this function has
    // returned.
    bind = [bindings](Event<>& event, RefResolver& r, std::string& e) {
        for (const auto& b : bindings) {
            GameObject* o = r.Resolve(b.path);
            if (!o) {
                e = "no object at path \"" + b.path + "\"";
                return false;
            }
            Ref<Component> target(o->GetComponentByClassName(b.type->name));
            if (!target) {
                e = "object \"" + b.path + "\" has no " + b.type->name;
                return false;
            }
            const MethodInfo* m = b.method;
            Value arg = b.arg;
            // The listener holds a Ref, so a target destroyed later is skipped. The method pointer
            // leads into the registered type, whose method list is filled at registration.
            event.AddListener([target, m, arg] {
                if (Component* c = target.Get()) m->invoke(*c, arg);
            });
        }
        return true;
    };
    return true;
}

}  // namespace detail
}  // namespace bs
