/*
 * Runs a client's objects from creation to release and drives the frame that calls their hooks.
 * Components enter through RunCreated, which puts them in per-hook lists and, once enabled, in the
 * start queue; Frame then drains that queue, steps physics, dispatches the lists and routines, and
 * flushes destruction last. Destruction is two-phase: Destroy marks and queues, and FlushDestroyed
 * runs the callbacks and frees the memory, so pointers stay usable within the frame. The lists
 * tolerate changes while being walked, because removal leaves a null slot that is compacted only
 * after dispatch.
 */
#include "platform/engine/Context.h"

#include <algorithm>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Resources.h"

namespace bs {

// Initializers follow the declaration order in the header: options_ comes first because the others
// read it. Resources receives this context while routines_, systems_ and the object lists are
// still unconstructed, so its constructor must not use them.
Context::Context(ContextOptions options)
    : options_(std::move(options)),
      random_(options_.seed ? options_.seed : std::random_device{}()),
      log_(options_.name),
      resources_(std::make_unique<Resources>(*this, options_.assetsDir)) {}

Context::~Context() {
    // Systems first: they may hold references into objects and components.
    systems_.clear();
    // End every lifetime before freeing anything, so a Ref tested in a destructor reads as missing
    // even if its target's memory is still waiting its turn. OnDisable and OnDestroy are not
    // called on this path.
    for (auto& o : objects_) {
        o->life_.End();
        for (auto& c : o->components_) c->life_.End();
    }
    objects_.clear();
}

// ---------------------------------------------------------------- objects

void Context::Register(std::unique_ptr<GameObject> object) {
    // Serials start at 1 and rise with the position in objects_; List relies on both orders
    // agreeing.
    object->serial_ = ++objectSerials_;
    objects_.push_back(std::move(object));
}

GameObject* Context::CreateObject(std::string name, GameObject* parent) {
    auto o = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = o.get();
    Register(std::move(o));
    if (parent) raw->transform().SetParent(&parent->transform(), false);
    // A new object starts with its in-hierarchy flag false. The parent is linked first so that the
    // refresh sees the final place in the tree.
    raw->RefreshActive(true);
    return raw;
}

GameObject* Context::Instantiate(std::string_view templateName, const glm::vec3& position, const glm::quat& rotation,
                                 GameObject* parent) {
    return resources_->Instantiate(templateName, position, rotation, parent);
}


void Context::Destroy(GameObject* object) {
    if (!object || object->destroying_ || &object->Ctx() != this) return;
    object->MarkDestroying();
    destroyQueue_.push_back(object);
}

void Context::Destroy(GameObject* object, double delaySeconds) {
    if (!object) return;
    if (delaySeconds <= 0) return Destroy(object);
    // The deadline is on the scaled game clock. A Ref is stored because the object may be
    // destroyed by other means before the delay runs out; FlushDestroyed then drops the entry.
    delayedDestroys_.emplace_back(time_.Now() + delaySeconds, Ref<GameObject>(object));
}

void Context::Destroy(Component* component) {
    if (!component || component->destroying_) return;
    // The flag takes effect at once: a pending OnStart is skipped and FindListed no longer returns
    // the component, though OnDisable waits for the flush.
    component->destroying_ = true;
    componentDestroyQueue_.push_back(component);
}

GameObject* Context::Find(std::string_view nameOrPath) const {
    if (nameOrPath.empty()) return nullptr;
    if (nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
    size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        for (const auto& o : objects_)
            if (o->Name() == nameOrPath && o->ActiveInHierarchy() && !o->destroying_) return o.get();
        return nullptr;
    }
    // "World/Door/Handle" splits into the root name "World" and the relative path "Door/Handle".
    // Roots sharing a name are tried in creation order until one yields an active match.
    std::string_view rootName = nameOrPath.substr(0, slash);
    for (const auto& o : objects_) {
        if (o->Parent() || o->Name() != rootName || o->destroying_) continue;
        GameObject* found = o->Find(nameOrPath.substr(slash + 1));
        if (found && found->ActiveInHierarchy() && !found->destroying_) return found;
    }
    return nullptr;
}

Component* Context::FindByClassName(std::string_view className) const {
    for (const auto& o : objects_) {
        if (o->destroying_ || !o->ActiveInHierarchy()) continue;
        if (Component* c = o->GetComponentByClassName(className)) return c;
    }
    return nullptr;
}

std::vector<GameObject*> Context::Roots() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (!o->Parent() && !o->destroying_) out.push_back(o.get());
    return out;
}

// ---------------------------------------------------------------- lifecycle

void Context::Track(Component& c) {
    // The positions here are the list numbers used by DispatchList: 0 frame, 1 late frame, 2
    // physics step. Keep both in the same order.
    static constexpr uint32_t kListHooks[kHookListCount] = {kHookFrame, kHookLateFrame, kHookPhysicsStep};
    for (int i = 0; i < kHookListCount; ++i) {
        // A slot of -1 means not listed, so tracking a component twice adds nothing.
        if (!(c.hooks_ & kListHooks[i]) || c.listSlot_[i] >= 0) continue;
        c.listSlot_[i] = static_cast<int>(lists_[i].size());
        lists_[i].push_back(&c);
    }
}

void Context::StopTracking(Component& c) {
    for (int i = 0; i < kHookListCount; ++i) {
        if (c.listSlot_[i] < 0) continue;
        // Nulled rather than erased: this may run from a hook while DispatchList walks the same
        // list, and erasing would shift the other components' slots.
        lists_[i][static_cast<size_t>(c.listSlot_[i])] = nullptr;
        c.listSlot_[i] = -1;
        listsDirty_ = true;
    }
}

// Must not run during a dispatch, since it moves entries. [A, null, C] becomes [A, C], and C's
// slot goes from 2 to 1.
void Context::CompactLists() {
    for (auto& list : lists_) {
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    }
    for (int i = 0; i < kHookListCount; ++i)
        for (size_t j = 0; j < lists_[i].size(); ++j) lists_[i][j]->listSlot_[i] = static_cast<int>(j);
    listsDirty_ = false;
}

void Context::RunCreated(Component& c) {
    GameObject& o = *c.object_;
    // On an inactive object nothing happens and created_ stays false, so a later call can still
    // create the component.
    if (!o.ActiveInHierarchy() || c.destroying_) return;
    if (!c.created_) {
        // Set before OnCreate so that a nested call cannot create it twice.
        c.created_ = true;
        Track(c);
        c.OnCreate();
    }
    // enabled_ is read after OnCreate, which may have changed it.
    EnableCallbacks(c, c.enabled_);
}

void Context::EnableCallbacks(Component& c, bool nowEnabled) {
    if (nowEnabled) {
        if (!c.created_ || c.enabledCalled_ || c.destroying_ || !c.enabled_ || !c.object_->ActiveInHierarchy()) return;
        c.enabledCalled_ = true;
        // Listed before OnEnable, so the component can already be found from inside its own
        // callback.
        List(c, true);
        c.OnEnable();
        // enabledCalled_ is tested again because OnEnable may have disabled the component.
        // startQueued_ keeps quick off-and-on toggling from queuing it twice.
        if (!c.started_ && !c.startQueued_ && c.enabledCalled_) {
            c.startQueued_ = true;
            startQueue_.emplace_back(&c);
        }
    } else if (c.enabledCalled_) {
        CallDisable(c);
    }
}

void Context::CallDisable(Component& c) {
    // Cleared before the callback, so disabling again from within OnDisable does nothing.
    c.enabledCalled_ = false;
    List(c, false);
    c.OnDisable();
}

void Context::List(Component& c, bool on) {
    if (!c.type_ || !c.type_->listed) return;
    auto& list = listed_[c.type_->type];
    if (!on) {
        list.erase(std::remove(list.begin(), list.end(), &c), list.end());
        return;
    }
    // Kept in the order a walk over every object finds them: objects in creation order, then
    // each object's components in their order.
    auto place = [](const Component* x) {
        const auto& parts = x->object_->components_;
        const auto index = std::find_if(parts.begin(), parts.end(), [x](const auto& p) { return p.get() == x; });
        // Pairs compare by serial, then by index: (3, 1) goes after (3, 0) and before (4, 0). They
        // are computed afresh for each comparison, so indexes shifted by a removed component do
        // not upset the order.
        return std::pair(x->object_->serial_, index - parts.begin());
    };
    const auto mine = place(&c);
    auto at = std::upper_bound(list.begin(), list.end(), mine,
                               [&](const auto& key, const Component* other) { return key < place(other); });
    list.insert(at, &c);
}

void Context::BuildFinished(GameObject& root) {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // The whole tree is cleared before the refresh below, so the first callback to run finds
        // no part of it still under construction.
        o->constructing_ = false;
        for (Transform* c : o->transform().Children()) stack.push_back(&c->Object());
    }
    root.RefreshActive(true);
}

void Context::RunStarts() {
    while (!startQueue_.empty()) {
        std::vector<Ref<Component>> queue;
        // Components enabled by an OnStart land in the emptied member queue and are started by the
        // next turn of the outer loop, within this same call.
        queue.swap(startQueue_);
        for (auto& ref : queue) {
            Component* c = ref.Get();
            if (!c) continue;
            // Cleared even when the start is skipped, so a component disabled before its start can
            // be queued again on its next enable.
            c->startQueued_ = false;
            if (c->started_ || !c->enabledCalled_ || c->destroying_) continue;
            c->started_ = true;
            c->OnStart();
        }
    }
}

void Context::DispatchList(int list) {
    auto& l = lists_[list];
    // Index and size are read afresh each turn because hooks may append to the list and reallocate
    // it. Components appended during the walk are reached in the same pass.
    for (size_t i = 0; i < l.size(); ++i) {
        Component* c = l[i];
        if (!c || !c->Runs()) continue;
        switch (list) {
            case 0: c->OnFrame(); break;
            case 1: c->OnLateFrame(); break;
            default: c->OnPhysicsStep(); break;
        }
    }
}

void Context::RunPhysicsSteps() {
    time_.accumulator_ += time_.delta_;
    // The small tolerance stops rounding from postponing a step that is due. From an empty
    // accumulator, a delta of 2.5 steps runs two and carries half a step to the next frame.
    while (time_.accumulator_ >= Time::kFixedStep - 1e-7) {
        time_.accumulator_ -= Time::kFixedStep;
        time_.inPhysicsStep_ = true;
        DispatchList(2);
        for (auto& s : systems_) s->PhysicsStep(Time::kFixedStep);
        time_.inPhysicsStep_ = false;
        // Components enabled during this step get OnStart before the next one.
        RunStarts();
    }
}

// ---------------------------------------------------------------- destruction

void Context::DestroyTree(GameObject& o, std::vector<GameObject*>& freed) {
    // All components are disabled before the first OnDestroy runs, and a component that was never
    // created gets no OnDestroy.
    for (auto& c : o.components_) {
        c->StopAllRoutines();
        if (c->enabledCalled_) CallDisable(*c);
    }
    for (auto& c : o.components_) {
        if (c->created_) c->OnDestroy();
        StopTracking(*c);
        c->life_.End();
    }
    auto children = o.transform().Children();
    for (Transform* child : children) DestroyTree(child->Object(), freed);
    o.life_.End();
    freed.push_back(&o);
}

void Context::FreeObjects(const std::vector<GameObject*>& freed) {
    if (freed.empty()) return;
    // Systems are told while every object in the batch is still in memory; unlinking and erasing
    // come after.
    for (GameObject* o : freed)
        for (auto& s : systems_) s->ObjectFreed(*o);
    for (GameObject* o : freed) o->transform().Unlink();
    // A sorted copy allows one pass over objects_ with a binary search per object, and remove_if
    // keeps the survivors in creation order.
    std::vector<GameObject*> sorted(freed);
    std::sort(sorted.begin(), sorted.end());
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [&](const std::unique_ptr<GameObject>& o) {
                                      return std::binary_search(sorted.begin(), sorted.end(), o.get());
                                  }),
                   objects_.end());
}

void Context::FreeSilently(const std::vector<GameObject*>& objects) {
    for (GameObject* o : objects) {
        for (auto& c : o->components_) {
            StopTracking(*c);
            c->life_.End();
        }
        o->life_.End();
    }
    FreeObjects(objects);
}

void Context::FlushDestroyed() {
    for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
        if (!it->second) {
            it = delayedDestroys_.erase(it);
        } else if (it->first <= time_.Now()) {
            // This only queues the object; the loop below destroys it in the same flush.
            Destroy(it->second.Get());
            it = delayedDestroys_.erase(it);
        } else {
            ++it;
        }
    }
    // Destroy callbacks may destroy more: repeat until nothing is left.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Component*> comps;
        comps.swap(componentDestroyQueue_);
        for (Component* c : comps) {
            GameObject& o = *c->object_;
            if (!o.life_.Alive()) continue;
            c->StopAllRoutines();
            if (c->enabledCalled_) CallDisable(*c);
            if (c->created_) c->OnDestroy();
            // The list slot must be cleared before the erase below, which frees the component.
            StopTracking(*c);
            c->life_.End();
            auto& v = o.components_;
            v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
        }
        std::vector<GameObject*> roots;
        roots.swap(destroyQueue_);
        // Gathers all trees of this round, so memory is released only after their callbacks have
        // run.
        std::vector<GameObject*> freed;
        for (GameObject* o : roots)
            if (o->life_.Alive()) DestroyTree(*o, freed);
        FreeObjects(freed);
    }
    if (listsDirty_) CompactLists();
}

// ---------------------------------------------------------------- scenes

void Context::LoadScene(std::string_view name) { pendingScene_ = std::string(name); }

bool Context::LoadSceneNow(std::string_view name) {
    std::string error;
    // Read before anything is torn down: if this fails, the current scene stays as it was.
    auto desc = resources_->LoadSceneDesc(name, error);
    if (!desc) {
        log_.Error(error);
        return false;
    }
    for (auto& s : systems_) s->SceneLoadBegin();
    for (GameObject* root : Roots())
        if (!root->SurvivesLoads()) Destroy(root);
    // The old objects are gone before the new scene is built, so the two never mix.
    FlushDestroyed();
    bool ok = resources_->BuildScene(*desc, error);
    // A failed build does not cut the sequence short: systems still get the SceneLoadEnd that
    // matches their SceneLoadBegin.
    if (!ok) log_.Error(error);
    sceneName_ = std::string(name);
    for (auto& s : systems_) s->SceneLoadEnd();
    log_.Debug("scene loaded: " + sceneName_);
    // Copied because a listener may register another one, which could reallocate the vector during
    // the loop.
    auto listeners = sceneListeners_;
    for (auto& l : listeners) l(sceneName_);
    return ok;
}

void Context::DoLoadScene(const std::string& name) { LoadSceneNow(name); }

// ---------------------------------------------------------------- main loop

void Context::Frame(float dt) {
    if (dt < 0) dt = 0;
    dt = std::min(dt, 0.25f);  // a long stall never turns into a burst of steps
    // The cap applies before scaling and to both clocks: after a 2 second stall the unscaled clock
    // gains 0.25, and at a time scale of 2 the game clock gains 0.5.
    time_.unscaledDelta_ = dt;
    time_.unscaledNow_ += dt;
    time_.delta_ = dt * time_.scale_;
    time_.now_ += time_.delta_;
    time_.frames_++;

    // Every system reads its events before any of them begins: a tap on the window reaches the
    // interface events, and a return from the background the network, in this very frame.
    for (auto& s : systems_) s->ReadEvents();
    for (auto& s : systems_) s->BeginFrame();
    RunStarts();
    RunPhysicsSteps();
    RunStarts();
    DispatchList(0);
    routines_.Run();
    DispatchList(1);
    for (auto& s : systems_) s->LateFrame();
    FlushDestroyed();
    if (!pendingScene_.empty()) {
        std::string name;
        // Emptied before loading, so a LoadScene call made during the load stays pending for the
        // next frame.
        name.swap(pendingScene_);
        DoLoadScene(name);
    }
    input_.EndFrame();
    for (auto& s : systems_) s->EndFrame();
}

void Context::RunFor(double seconds, float frameDt) {
    // The slack keeps rounding from adding an extra frame. One second in frames of 0.25 takes four
    // frames at scale 1 and eight at scale 0.5.
    const double end = time_.Now() + seconds - 1e-9;
    while (time_.Now() < end && !quit_) Frame(frameDt);
}

}  // namespace bs
