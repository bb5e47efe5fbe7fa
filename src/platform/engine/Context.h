#pragma once
// One client: its scene objects, clocks, random source, log, input, resources,
// engine systems and the game's per-client "static" state. Several contexts may
// live in one process (tests run a server and several clients together); they
// share nothing mutable.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Routines.h"
#include "platform/engine/System.h"
#include "platform/engine/Time.h"

namespace bs {

class Resources;

struct ContextOptions {
    std::string name = "client";
    std::string assetsDir;  // root holding scenes/ and templates/
    uint64_t seed = 0;      // 0: random
};

class Context {
public:
    explicit Context(ContextOptions options);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    const std::string& Name() const { return options_.name; }

    // ---- objects ----
    // A new empty, active object (under parent if given).
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Creates a resource template by name; nullptr (and a log line) when it cannot be loaded.
    GameObject* Instantiate(std::string_view templateName, const glm::vec3& position = glm::vec3(0.0f),
                            const glm::quat& rotation = glm::quat(1, 0, 0, 0), GameObject* parent = nullptr);
    // Deferred to the end of the frame; the object gets no further callbacks from now on.
    void Destroy(GameObject* object);
    void Destroy(GameObject* object, double delaySeconds);
    void Destroy(Component* component);

    // Active objects only, in creation order. A name with "/" is a path from a root object.
    GameObject* Find(std::string_view nameOrPath) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_) {
            if (o->IsDestroying() || (!includeInactive && !o->ActiveInHierarchy())) continue;
            if (T* t = o->template GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : objects_) {
            if (o->IsDestroying() || (!includeInactive && !o->ActiveInHierarchy())) continue;
            for (T* t : o->template GetComponents<T>()) out.push_back(t);
        }
        return out;
    }
    // The same as FindObjectsOfType<T>() for a kind registered as Listed(), without walking every
    // object: enabled components on active objects, in creation order of their objects.
    template <class T>
    std::vector<T*> FindListed() const {
        std::vector<T*> out;
        auto it = listed_.find(std::type_index(typeid(T)));
        if (it == listed_.end()) return out;
        out.reserve(it->second.size());
        for (Component* c : it->second)
            if (Live(*c)) out.push_back(static_cast<T*>(c));
        return out;
    }
    template <class T>
    T* FindFirstListed() const {
        auto it = listed_.find(std::type_index(typeid(T)));
        if (it == listed_.end()) return nullptr;
        for (Component* c : it->second)
            if (Live(*c)) return static_cast<T*>(c);
        return nullptr;
    }
    // The first active component whose registered class name is className.
    Component* FindByClassName(std::string_view className) const;
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }
    std::vector<GameObject*> Roots() const;

    // ---- scenes ----
    // Loads at the end of this frame; every object not marked to survive loads is destroyed.
    void LoadScene(std::string_view name);
    // Loads now (between frames only); false with a log line when the scene cannot be loaded.
    bool LoadSceneNow(std::string_view name);
    const std::string& SceneName() const { return sceneName_; }
    bool SceneLoadPending() const { return !pendingScene_.empty(); }
    using SceneListener = std::function<void(const std::string&)>;
    void OnSceneLoaded(SceneListener l) { sceneListeners_.push_back(std::move(l)); }

    // ---- the main loop ----
    // Runs one frame of dt seconds of real time (scaled by the time scale).
    void Frame(float dt);
    // Runs frames of frameDt until `seconds` of game time have passed (virtual clock).
    void RunFor(double seconds, float frameDt = 1.0f / 60.0f);
    bool QuitRequested() const { return quit_; }
    void Quit() { quit_ = true; }

    // ---- services ----
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Log& log() { return log_; }
    Input& input() { return input_; }
    Screen& screen() { return screen_; }
    Resources& resources() { return *resources_; }
    Routines& routines() { return routines_; }
    // A number larger than every one handed out before (transform change stamps).
    unsigned long long NextStamp() { return ++stamps_; }

    template <class T, class... Args>
    T* AddSystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = s.get();
        systems_.push_back(std::move(s));
        return raw;
    }
    template <class T>
    T* GetSystem() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // The game's per-client state that would otherwise be static (created on first use).
    template <class T>
    T& Global() {
        auto it = globals_.find(typeid(T));
        if (it == globals_.end()) it = globals_.emplace(typeid(T), std::make_unique<Holder<T>>()).first;
        return static_cast<Holder<T>*>(it->second.get())->value;
    }

    // ---- used by GameObject, Component and Resources ----
    void Register(std::unique_ptr<GameObject> object);
    void RunCreated(Component& c);  // creation + enabled callbacks as state allows
    void EnableCallbacks(Component& c, bool nowEnabled);
    void CallDisable(Component& c);  // when an enabled component stops being enabled and active
    void StopTracking(Component& c);
    void BuildFinished(GameObject& root);  // a data-built tree gets its callbacks

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <class T>
    struct Holder : HolderBase {
        T value{};
    };

    void Track(Component& c);
    void List(Component& c, bool on);
    // Listed and not on its way out (destruction waits for the end of the frame).
    static bool Live(const Component& c) { return !c.IsDestroying() && !c.object().IsDestroying(); }
    void RunStarts();
    void DispatchList(int list);
    void RunPhysicsSteps();
    void FlushDestroyed();
    void DestroyTree(GameObject& o, std::vector<GameObject*>& freed);
    void FreeObjects(const std::vector<GameObject*>& freed);
    friend class Resources;
    void FreeSilently(const std::vector<GameObject*>& objects);  // a failed build, no callbacks ran
    void CompactLists();
    void DoLoadScene(const std::string& name);

    ContextOptions options_;
    Time time_;
    Random random_;
    Log log_;
    Input input_;
    Screen screen_;
    std::unique_ptr<Resources> resources_;
    Routines routines_{*this};
    std::vector<std::unique_ptr<System>> systems_;

    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
    unsigned long long objectSerials_ = 0;
    std::unordered_map<std::type_index, std::vector<Component*>> listed_;  // by object serial
    std::vector<Component*> lists_[kHookListCount];
    bool listsDirty_ = false;
    std::vector<Ref<Component>> startQueue_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<std::pair<double, Ref<GameObject>>> delayedDestroys_;

    std::string sceneName_;
    std::string pendingScene_;
    std::vector<SceneListener> sceneListeners_;
    std::unordered_map<std::type_index, std::unique_ptr<HolderBase>> globals_;
    bool quit_ = false;
    unsigned long long stamps_ = 0;
};

}  // namespace bs
