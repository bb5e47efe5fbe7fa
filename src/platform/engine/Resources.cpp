/*
 * Turns JSON object trees into live game objects in two stages. Parsing checks an entry and
 * compiles its fields into setters held in an ObjectDesc; a template is kept after its first
 * successful parse, and a placement starts as a copy of it. Building first creates the objects and
 * components of the whole tree and then runs the setters, so a reference may point to an object
 * described later. BuildFinished is called only once the setters have succeeded; otherwise the
 * objects built so far go to FreeSilently.
 */
#include "platform/engine/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"

namespace fs = std::filesystem;

namespace bs {

namespace {

// Counts levels within one file: a placed template is parsed through Template, which starts again
// at depth 0.
constexpr int kMaxDepth = 64;
// 16 shifted left by 20 is 16,777,216 bytes; a file of exactly that size still passes.
constexpr size_t kMaxFileSize = 16u << 20;

std::string Where(const std::string& file, const std::string& path) {
    return file + ": object \"" + path + "\"";
}

// Used for a plain child that a placement adds: its components end up below the template's root
// but were written in the placing file. Raising outer from 0 to 1 makes them look past that root.
void MarkOuter(ObjectDesc& d) {
    for (auto& c : d.components) c.outer++;
    for (auto& child : d.children)
        if (!child.templateRoot) MarkOuter(child);
}

// Walks upwards and leaves out stop itself; with a null stop the path starts at the top of the
// tree.
std::string PathOf(GameObject* o, GameObject* stop) {
    std::string p = o->Name();
    for (GameObject* q = o->Parent(); q && q != stop; q = q->Parent()) p = q->Name() + "/" + p;
    return p;
}

GameObject* FindAnyState(GameObject* from, std::string_view path) {
    return from ? from->Find(path) : nullptr;
}

}  // namespace

// Working state of one build. Objects are recorded as they are created, parents before children,
// so a failed build can be freed as a whole.
struct Resources::Built {
    struct Pending {
        Component* component;
        // Points into the ObjectDesc tree, which must stay alive and unmoved until ApplyFields has
        // run.
        const ComponentDesc* desc;
        std::vector<GameObject*> scopes;  // innermost last; nullptr stands for the scene
    };
    std::vector<GameObject*> objects;
    std::vector<GameObject*> sceneRoots;
    std::vector<Pending> pending;
};

namespace {

// Turns the path in a field into an object, as seen from one scope. It keeps a reference to the
// list of scene roots, so it must not outlive the build that owns the list.
class ScopeResolver : public RefResolver {
public:
    ScopeResolver(Context& ctx, GameObject* scope, const std::vector<GameObject*>& sceneRoots)
        : ctx_(ctx), scope_(scope), sceneRoots_(sceneRoots) {}

    GameObject* Resolve(const std::string& path) override {
        // At scene level scope_ is null, so "." resolves to null there.
        if (path == ".") return scope_;
        if (!path.empty() && path.front() == '/') return FromRoots(path.substr(1), ctx_.Roots());
        if (scope_) return path.rfind("./", 0) == 0 ? scope_->Find(path.substr(2)) : scope_->Find(path);
        // The roots being built go first, so a name shared with a surviving object resolves to the
        // new one.
        if (GameObject* o = FromRoots(path, sceneRoots_)) return o;
        return FromRoots(path, ctx_.Roots());  // objects that survived the load
    }

private:
    static GameObject* FromRoots(std::string_view path, const std::vector<GameObject*>& roots) {
        // "Canvas/Clock" splits into the root name "Canvas" and the rest "Clock". A root with the
        // right name but without the rest does not end the search, so a later root of the same
        // name can still match.
        size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        for (GameObject* r : roots) {
            if (r->Name() != first || r->IsDestroying()) continue;
            if (slash == std::string_view::npos) return r;
            if (GameObject* o = FindAnyState(r, path.substr(slash + 1))) return o;
        }
        return nullptr;
    }

    Context& ctx_;
    GameObject* scope_;
    const std::vector<GameObject*>& sceneRoots_;
};

}  // namespace

Resources::Resources(Context& ctx, std::string assetsDir) : ctx_(ctx), assetsDir_(std::move(assetsDir)) {
    // Duplicate names are logged here, so the context's log must already be usable when this
    // object is constructed.
    IndexTemplates();
}

Resources::~Resources() = default;

std::string Resources::AssetPath(std::string_view relative) const {
    return (fs::path(assetsDir_) / relative).string();
}

// Maps the stem of each .json file to its path without opening it. Subfolders do not become part
// of the name: templates/ui/Button.json is known as "Button". A missing folder leaves the index
// empty without an error.
void Resources::IndexTemplates() {
    std::error_code ec;
    fs::path dir = fs::path(assetsDir_) / "templates";
    if (assetsDir_.empty() || !fs::is_directory(dir, ec)) return;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        std::string name = it->path().stem().string();
        // emplace keeps the entry that came first, and the later file is only reported. Directory
        // order is unspecified, so which of the two wins can differ between machines.
        auto [pos, inserted] = templateFiles_.emplace(name, it->path().string());
        if (!inserted)
            ctx_.log().Error("two templates are named \"" + name + "\": " + pos->second + " and " +
                             it->path().string());
    }
}

bool Resources::HasTemplate(std::string_view name) const {
    return templateFiles_.find(name) != templateFiles_.end();
}

std::vector<std::string> Resources::TemplateNames() const {
    std::vector<std::string> names;
    names.reserve(templateFiles_.size());
    for (const auto& [name, file] : templateFiles_) names.push_back(name);
    return names;
}

bool Resources::ReadJson(const std::string& path, Value& out, std::string& error) const {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    if (text.size() > kMaxFileSize) {
        error = path + ": larger than 16 MB";
        return false;
    }
    std::string jsonError;
    if (!ParseJson(text, out, jsonError)) {
        error = path + ": malformed JSON: " + jsonError;
        return false;
    }
    return true;
}

// Parses on first use and answers from templates_ afterwards. A failed parse is not stored, so the
// next call reads the file again. The returned pointer stays valid for the life of this object,
// because stored entries are neither removed nor replaced.
const ObjectDesc* Resources::Template(std::string_view name, std::string& error) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
    auto file = templateFiles_.find(name);
    if (file == templateFiles_.end()) {
        error = "no template named \"" + std::string(name) + "\"";
        return nullptr;
    }
    // loading_ holds the names whose parse is still on the call stack. If A places B and B places
    // A, the inner request for A is found here and fails instead of recursing without end.
    if (std::find(loading_.begin(), loading_.end(), name) != loading_.end()) {
        error = file->second + ": template \"" + std::string(name) + "\" places itself";
        return nullptr;
    }
    Value v;
    if (!ReadJson(file->second, v, error)) return nullptr;
    loading_.emplace_back(name);
    auto desc = std::make_shared<ObjectDesc>();
    bool ok = ParseObject(v, file->second, std::string(name), *desc, error);
    // Popped before the result is checked, so a template that failed can be requested again
    // without being taken for a cycle.
    loading_.pop_back();
    if (!ok) return nullptr;
    desc->templateRoot = true;
    if (desc->name.empty()) desc->name = std::string(name);
    templates_[std::string(name)] = desc;
    return desc.get();
}

// Checks the fields against the registry while parsing, so a misspelt field is reported before
// anything is built. On failure out may be partly filled and has to be dropped.
bool Resources::ParseComponent(const Value& v, const std::string& where, ComponentDesc& out,
                               std::string& error) {
    if (!v.IsObject()) {
        error = where + ": a component entry must be an object";
        return false;
    }
    const Value* typeName = v.Find("type");
    if (!typeName || !typeName->IsString()) {
        error = where + ": a component entry needs a \"type\" string";
        return false;
    }
    const ComponentType* type = ComponentRegistry::Global().Find(typeName->AsString());
    // A registered type without a create function cannot be built from data, so it is reported
    // like an unknown one.
    if (!type || !type->create) {
        error = where + ": unknown component type \"" + typeName->AsString() + "\"";
        return false;
    }
    out.type = type;
    for (const auto& [key, value] : v.Members()) {
        if (key == "type") continue;
        std::string at = where + ", component " + type->name + ", field \"" + key + "\"";
        const FieldInfo* field = type->FindField(key);
        if (!field) {
            error = at + ": unknown field";
            return false;
        }
        FieldSetter setter;
        std::string err;
        // Converts the JSON value once; ApplyFields then runs the resulting setter for each
        // instance built from this description.
        if (!field->compile(value, setter, err)) {
            error = at + ": " + err;
            return false;
        }
        out.setters.emplace_back(key, std::move(setter));
    }
    return true;
}

// Fills out from one entry and recurses into its children. The path serves error messages only.
// After a failure out may be half filled and must not be built.
bool Resources::ParseObject(const Value& v, const std::string& file, const std::string& path, ObjectDesc& out,
                            std::string& error, int depth) {
    const std::string where = Where(file, path);
    if (depth > kMaxDepth) {
        error = where + ": nested deeper than 64 levels";
        return false;
    }
    if (!v.IsObject()) {
        error = where + ": an object entry must be a JSON object";
        return false;
    }
    const Value* placed = v.Find("template");
    if (placed) {
        if (!placed->IsString()) {
            error = where + ", field \"template\": expected a template name";
            return false;
        }
        std::string err;
        const ObjectDesc* t = Template(placed->AsString(), err);
        if (!t) {
            error = where + ": " + err;
            return false;
        }
        // A copy by value, so the overrides below change this placement and not the stored
        // template. Keys that the entry omits keep the template's values, and its components and
        // children are appended to the copied lists.
        out = *t;
        out.templateRoot = true;
    }
    std::string err;
    // Returns false in every case, so a caller can report and leave in one statement. Errors from
    // ParseComponent and nested entries already carry their location and are passed on unchanged.
    auto fail = [&](const std::string& key, const std::string& msg) {
        error = where + ", field \"" + key + "\": " + msg;
        return false;
    };
    for (const auto& [key, value] : v.Members()) {
        if (key == "template") continue;
        if (key == "name") {
            if (!FromValue(value, out.name, err)) return fail(key, err);
        } else if (key == "tag") {
            if (!FromValue(value, out.tag, err)) return fail(key, err);
        } else if (key == "layer") {
            if (!FromValue(value, out.layer, err)) return fail(key, err);
            if (out.layer < 0 || out.layer > 31) return fail(key, "a layer is 0 to 31");
        } else if (key == "active") {
            if (!FromValue(value, out.active, err)) return fail(key, err);
        } else if (key == "persistent") {
            if (!FromValue(value, out.persistent, err)) return fail(key, err);
        } else if (key == "position") {
            if (!FromValue(value, out.position, err)) return fail(key, err);
        } else if (key == "rotation") {
            if (!FromValue(value, out.rotation, err)) return fail(key, err);
        } else if (key == "scale") {
            if (!FromValue(value, out.scale, err)) return fail(key, err);
        } else if (key == "components") {
            if (!value.IsArray()) return fail(key, "expected an array");
            for (const Value& c : value.Items()) {
                ComponentDesc cd;
                if (!ParseComponent(c, where, cd, error)) return false;
                // This component was written in the placing file, so its references must skip the
                // root of the template it is attached to. Components copied from the template keep
                // their own value.
                if (placed) cd.outer = 1;
                out.components.push_back(std::move(cd));
            }
        } else if (key == "children") {
            if (!value.IsArray()) return fail(key, "expected an array");
            for (size_t i = 0; i < value.Items().size(); ++i) {
                const Value& c = value.Items()[i];
                const Value* n = c.IsObject() ? c.Find("name") : nullptr;
                const Value* tn = c.IsObject() ? c.Find("template") : nullptr;
                // Label for error messages: the name, else the template name, else the index, so
                // an unnamed third child is "#2".
                std::string childName = n && n->IsString()     ? n->AsString()
                                        : tn && tn->IsString() ? tn->AsString()
                                                               : "#" + std::to_string(i);
                ObjectDesc child;
                if (!ParseObject(c, file, path + "/" + childName, child, error, depth + 1)) return false;
                if (placed) MarkOuter(child);
                out.children.push_back(std::move(child));
            }
        } else {
            return fail(key, "unknown field");
        }
    }
    if (out.name.empty()) {
        // A template's root is parsed at depth 0 and may omit its name, since Template fills it
        // in. Scene entries start at depth 1 and need one, while a placement begins with its
        // template's name.
        if (!placed && depth > 0) {
            error = where + ": an object needs a \"name\"";
            return false;
        }
    }
    return true;
}

// Creates the tree depth first and queues component fields in built.pending instead of setting
// them. The scopes stack is shared by the whole recursion and is on return as it was on entry.
GameObject* Resources::BuildTree(const ObjectDesc& d, GameObject* parent, std::vector<GameObject*>& scopes,
                                 Built& built) {
    auto owned = std::make_unique<GameObject>(ctx_, d.name);
    // Taken before Register receives the ownership, because owned is empty afterwards.
    GameObject* o = owned.get();
    o->constructing_ = true;
    ctx_.Register(std::move(owned));
    built.objects.push_back(o);
    o->SetTag(d.tag);
    o->SetLayer(d.layer);
    o->activeSelf_ = d.active;
    o->SetSurvivesLoads(d.persistent);
    if (parent) o->transform().SetParent(&parent->transform(), false);
    // Set after the parent, as these values are relative to it.
    o->transform().SetLocalPosition(d.position);
    o->transform().SetLocalRotation(d.rotation);
    o->transform().SetLocalScale(d.scale);
    // Pushed before the components are attached, so those on the template's root resolve relative
    // to that root too.
    if (d.templateRoot) scopes.push_back(o);
    for (const ComponentDesc& cd : d.components) {
        auto c = cd.type->create();
        Component* raw = c.get();
        o->Attach(std::move(c), cd.type->hooks, cd.type);
        // Stores a copy of scopes, since the stack goes on changing while the rest of the tree is
        // built.
        built.pending.push_back({raw, &cd, scopes});
    }
    for (const ObjectDesc& child : d.children) BuildTree(child, o, scopes, built);
    if (d.templateRoot) scopes.pop_back();
    return o;
}

bool Resources::ApplyFields(Built& built, const std::string& file, std::string& error) {
    for (auto& p : built.pending) {
        const auto& scopes = p.scopes;
        // With scopes {null, template root}, outer 0 gives index 1, the root, and outer 1 gives
        // index 0, the scene. An index below 0 also means the scene.
        int index = static_cast<int>(scopes.size()) - 1 - p.desc->outer;
        GameObject* scope = index >= 0 ? scopes[static_cast<size_t>(index)] : nullptr;
        ScopeResolver resolver(ctx_, scope, built.sceneRoots);
        for (auto& [field, setter] : p.desc->setters) {
            std::string err;
            if (!setter(*p.component, resolver, err)) {
                // Ends the path below the parent of the first object built, so the message names
                // only what this build created.
                GameObject* top = built.objects.empty() ? nullptr : built.objects.front()->Parent();
                error = Where(file, PathOf(&p.component->object(), top)) + ", component " +
                        p.desc->type->name + ", field \"" + field + "\": " + err;
                return false;
            }
        }
    }
    return true;
}

// Leaves sceneRoots empty, so a scene-level reference is searched among the context's roots alone.
// The caller gets the error text; nothing is logged here.
GameObject* Resources::Build(const ObjectDesc& desc, GameObject* parent, const std::string& file,
                             std::string& error) {
    Built built;
    std::vector<GameObject*> scopes{nullptr};
    GameObject* root = BuildTree(desc, parent, scopes, built);
    if (!ApplyFields(built, file, error)) {
        ctx_.FreeSilently(built.objects);
        return nullptr;
    }
    ctx_.BuildFinished(*root);
    return root;
}

// Unlike Build, logs its errors itself and tells the caller only by returning null.
GameObject* Resources::Instantiate(std::string_view name, const glm::vec3& position,
                                   const glm::quat& rotation, GameObject* parent) {
    std::string error;
    const ObjectDesc* desc = Template(name, error);
    if (!desc) {
        ctx_.log().Error("Instantiate: " + error);
        return nullptr;
    }
    Built built;
    std::vector<GameObject*> scopes{nullptr};
    GameObject* root = BuildTree(*desc, parent, scopes, built);
    // The lookup cannot miss: Template succeeds only for names that are in the index, and entries
    // are not removed from it.
    if (!ApplyFields(built, templateFiles_.find(name)->second, error)) {
        ctx_.log().Error("Instantiate: " + error);
        ctx_.FreeSilently(built.objects);
        return nullptr;
    }
    // Replaces the position and rotation that the description gave the root, before BuildFinished
    // sees the object.
    root->transform().SetPosition(position);
    root->transform().SetRotation(rotation);
    ctx_.BuildFinished(*root);
    return root;
}

// Reads and parses the file on each call; unlike templates, scenes are not kept. It creates no
// objects, so a bad file leaves the context as it was.
std::shared_ptr<const SceneDesc> Resources::LoadSceneDesc(std::string_view name, std::string& error) {
    std::string file = (fs::path(assetsDir_) / "scenes" / (std::string(name) + ".json")).string();
    Value v;
    if (!ReadJson(file, v, error)) return nullptr;
    if (!v.IsObject()) {
        error = file + ": a scene file must be a JSON object";
        return nullptr;
    }
    auto scene = std::make_shared<SceneDesc>();
    scene->name = std::string(name);
    scene->file = file;
    for (const auto& [key, value] : v.Members()) {
        // Accepted but ignored: the scene's name is the one it was requested by.
        if (key == "name") continue;
        if (key != "objects") {
            error = file + ": unknown field \"" + key + "\"";
            return nullptr;
        }
        if (!value.IsArray()) {
            error = file + ": \"objects\" must be an array";
            return nullptr;
        }
        for (size_t i = 0; i < value.Items().size(); ++i) {
            const Value& o = value.Items()[i];
            const Value* n = o.IsObject() ? o.Find("name") : nullptr;
            const Value* tn = o.IsObject() ? o.Find("template") : nullptr;
            std::string label = n && n->IsString()     ? n->AsString()
                                : tn && tn->IsString() ? tn->AsString()
                                                       : "#" + std::to_string(i);
            ObjectDesc d;
            if (!ParseObject(o, file, label, d, error, 1)) return nullptr;
            scene->roots.push_back(std::move(d));
        }
    }
    return scene;
}

bool Resources::BuildScene(const SceneDesc& scene, std::string& error) {
    Built built;
    for (const ObjectDesc& d : scene.roots) {
        // Each root starts at scene level with a stack of its own.
        std::vector<GameObject*> scopes{nullptr};
        built.sceneRoots.push_back(BuildTree(d, nullptr, scopes, built));
    }
    // Runs after all the roots exist, so they can refer to each other whatever their order in the
    // file.
    if (!ApplyFields(built, scene.file, error)) {
        ctx_.FreeSilently(built.objects);
        return false;
    }
    for (GameObject* root : built.sceneRoots) ctx_.BuildFinished(*root);
    return true;
}

}  // namespace bs
