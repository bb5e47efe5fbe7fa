#pragma once
// Resource templates and scenes: object trees described in JSON under
// assets/templates/ and assets/scenes/. A template or scene entry may place
// another template by name, so large scenes are composed of parts.
//
// Object entry:
//   { "name": "Wave", "tag": "Untagged", "layer": 0, "active": true,
//     "persistent": false, "position": [x, y, z], "rotation": [ex, ey, ez] (degrees),
//     "scale": [x, y, z], "components": [ { "type": "ClassName", "field": value, ... } ],
//     "children": [ ...entries... ] }
// or a placement { "template": "Name", ...the same keys as overrides; components and
// children are added to the template's own }.
// Object references in fields are paths: within a template relative to its root
// ("." is the root itself, "Hips_jnt/Spine_jnt"); within a scene from its root
// objects ("Canvas/Clock"); a leading "/" searches the whole context.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/ComponentRegistry.h"

namespace bs {

class Context;
class GameObject;

struct ComponentDesc {
    const ComponentType* type = nullptr;
    // How many template roots to look past when resolving references: components
    // that a placement adds resolve in the file that placed the template.
    int outer = 0;
    std::vector<std::pair<std::string, FieldSetter>> setters;  // field name, setter
};

struct ObjectDesc {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    bool persistent = false;
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
    bool templateRoot = false;  // references below resolve relative to this object
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
};

struct SceneDesc {
    std::string name;
    std::string file;
    std::vector<ObjectDesc> roots;
};

class Resources {
public:
    Resources(Context& ctx, std::string assetsDir);
    ~Resources();

    const std::string& AssetsDir() const { return assetsDir_; }
    // The parsed template, or nullptr with error set (file, object path, field).
    const ObjectDesc* Template(std::string_view name, std::string& error);
    bool HasTemplate(std::string_view name) const;
    // Every template name under assets/templates/, sorted.
    std::vector<std::string> TemplateNames() const;
    GameObject* Instantiate(std::string_view name, const glm::vec3& position, const glm::quat& rotation,
                            GameObject* parent);
    // Builds a parsed tree; nullptr with error set when a reference cannot be resolved.
    GameObject* Build(const ObjectDesc& desc, GameObject* parent, const std::string& file,
                      std::string& error);

    std::shared_ptr<const SceneDesc> LoadSceneDesc(std::string_view name, std::string& error);
    bool BuildScene(const SceneDesc& scene, std::string& error);

    // Parses one object entry; used for templates, scenes and tests.
    bool ParseObject(const Value& v, const std::string& file, const std::string& path, ObjectDesc& out,
                     std::string& error, int depth = 0);
    // A path under the assets folder, e.g. "sounds/coin.wav".
    std::string AssetPath(std::string_view relative) const;

private:
    struct Built;
    bool ReadJson(const std::string& path, Value& out, std::string& error) const;
    bool ParseComponent(const Value& v, const std::string& where, ComponentDesc& out, std::string& error);
    GameObject* BuildTree(const ObjectDesc& d, GameObject* parent, std::vector<GameObject*>& scopes,
                          Built& built);
    bool ApplyFields(Built& built, const std::string& file, std::string& error);
    void IndexTemplates();

    Context& ctx_;
    std::string assetsDir_;
    std::map<std::string, std::string, std::less<>> templateFiles_;  // name -> file
    std::map<std::string, std::shared_ptr<ObjectDesc>, std::less<>> templates_;
    std::vector<std::string> loading_;  // templates being parsed, to catch cycles
};

}  // namespace bs
