#include "engine/core/World.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "engine/core/AssetDatabase.h"
#include "engine/core/BuildList.h"
#include "engine/core/Component.h"
#include "engine/core/JsonFile.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"

#ifndef FPS_CONTENT_DIR
#define FPS_CONTENT_DIR "content"
#endif

namespace fps {

namespace {
World* g_current = nullptr;

struct RoutineEntry {
    RoutineId id = 0;
    Ref<Component> owner;
    const Component* ownerRaw = nullptr;
    std::coroutine_handle<Routine::promise_type> root;
    std::coroutine_handle<> current;
    WaitKind kind = WaitKind::None;
    double until = 0;
    std::function<bool()> condition;
    std::uint64_t frame = 0;
    std::uint64_t step = 0;
    bool running = false;
    bool stop = false;
    bool done = false;
};

RoutineEntry* g_runningRoutine = nullptr;
}  // namespace

struct World::Impl {
    std::vector<std::unique_ptr<RoutineEntry>> routines;
    RoutineId nextRoutine = 1;
    int resuming = 0;

    struct DelayedCall {
        Ref<Component> target;
        const Component* raw;
        const OperationInfo* op;
        double due;
        float repeat;
        std::uint64_t seq;
        bool cancelled;
    };
    std::vector<DelayedCall> calls;
    std::uint64_t nextCallSeq = 1;

    struct Doomed {
        Object* object;
        SceneObject* sceneObject;  // null for a component
        bool handlersDone;
    };
    std::vector<Doomed> doomed;
    struct TimedDestroy {
        Ref<Object> object;
        double due;
    };
    std::vector<TimedDestroy> timedDestroys;

    std::vector<Ref<Component>> pendingStart;

    struct LoadRequest {
        std::string name;
        int buildIndex;
        std::shared_ptr<SceneLoadOperation> op;  // null for plain loads
        bool parsed = false;
        nlohmann::json json;
    };
    std::vector<LoadRequest> loads;
    bool buildListLoaded = false;
    int suspendActivation = 0;
};

void detail::SuspendRoutine(std::coroutine_handle<> h, WaitKind kind, double seconds,
                            std::function<bool()> condition) {
    RoutineEntry* e = g_runningRoutine;
    World* w = World::CurrentOrNull();
    if (!e || !w) return;
    e->current = h;
    e->kind = kind;
    e->until = w->Clock().Time() + seconds;
    e->condition = std::move(condition);
    e->frame = w->Clock().FrameCount();
    e->step = w->Clock().PhysicsStepCount();
}

World::World(WorldOptions options) : options_(std::move(options)), impl_(std::make_unique<Impl>()) {
    previous_ = g_current;
    g_current = this;
    contentRoot_ = options_.contentRoot;
    if (contentRoot_.empty()) {
        const char* env = std::getenv("FPS_CONTENT_DIR");
        contentRoot_ = env && *env ? env : FPS_CONTENT_DIR;
    }
    persistentScene_ = std::make_unique<Scene>(*this, "Persistent", SceneState::Loaded);
    activeScene_ = std::make_unique<Scene>(*this, "", SceneState::Loaded);
    templates_ = std::make_unique<TemplateLibrary>(*this);
    assets_ = std::make_unique<AssetDatabase>(*this, contentRoot_ + "/assets");
    resources_ = std::make_unique<AssetDatabase>(*this, contentRoot_ + "/resources");
}

World::~World() {
    UnloadScene(*activeScene_);
    UnloadScene(*persistentScene_);
    for (auto& r : impl_->routines)
        if (r->root) r->root.destroy();
    impl_->routines.clear();
    activeScene_.reset();
    persistentScene_.reset();
    templates_.reset();
    assets_.reset();
    resources_.reset();
    systems_.clear();
    g_current = previous_;
}

World& World::Current() {
    assert(g_current && "no world is running");
    return *g_current;
}
World* World::CurrentOrNull() {
    return g_current;
}

// ---- objects ---------------------------------------------------------------

SceneObject& World::NewObject(Scene& scene, std::string name, Transform* parent) {
    auto obj = std::unique_ptr<SceneObject>(new SceneObject(*this, &scene, std::move(name)));
    SceneObject& o = *obj;
    scene.objects_.push_back(std::move(obj));
    if (parent) o.GetTransform().SetParent(parent, false);
    return o;
}

SceneObject& World::CreateObject(std::string name, Transform* parent) {
    Scene& scene = parent ? *parent->Owner().GetScene() : *activeScene_;
    return NewObject(scene, std::move(name), parent);
}

SceneObject& World::CopyTree(Scene& target, const SceneObject& original, Transform* parent,
                             std::vector<SceneObject*>& created) {
    ++impl_->suspendActivation;
    CopyContext ctx;
    std::vector<std::pair<const SceneObject*, SceneObject*>> objects;
    std::vector<std::pair<Component*, Component*>> components;

    std::function<SceneObject&(const SceneObject&, Transform*)> copy =
        [&](const SceneObject& src, Transform* p) -> SceneObject& {
        SceneObject& dst = NewObject(target, src.Name(), p);
        created.push_back(&dst);
        dst.tag_ = src.tag_;
        dst.layer_ = src.layer_;
        dst.activeSelf_ = src.activeSelf_;
        Transform& dt = dst.GetTransform();
        const Transform& st = src.GetTransform();
        dt.localPosition_ = st.localPosition_;
        dt.localRotation_ = st.localRotation_;
        dt.localScale_ = st.localScale_;
        ctx.Map(&src, &dst);
        ctx.Map(&st, &dt);
        objects.emplace_back(&src, &dst);
        for (const auto& c : src.Components()) {
            if (!c->IsLive() || c.get() == &st || !c->Type()) continue;
            Component* nc = dst.AddComponent(*c->Type());
            if (!nc) continue;
            nc->SetEnabledFlag(c->Enabled());
            ctx.Map(c.get(), nc);
            components.emplace_back(c.get(), nc);
        }
        for (Transform* child : st.Children())
            if (child->IsLive()) copy(child->Owner(), &dt);
        return dst;
    };
    SceneObject& root = copy(original, parent);
    for (auto& [src, dst] : components)
        CopyObjectFields(*src->Type(), *dst, *src, ctx);
    --impl_->suspendActivation;
    return root;
}

SceneObject& World::Instantiate(const SceneObject& original, Transform* parent) {
    std::vector<SceneObject*> created;
    Scene& scene = parent ? *parent->Owner().GetScene() : *activeScene_;
    SceneObject& root = CopyTree(scene, original, parent, created);
    ActivateSceneObjects(created);
    return root;
}

SceneObject& World::Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                                Transform* parent) {
    std::vector<SceneObject*> created;
    Scene& scene = parent ? *parent->Owner().GetScene() : *activeScene_;
    SceneObject& root = CopyTree(scene, original, parent, created);
    root.GetTransform().SetPositionAndRotation(position, rotation);
    ActivateSceneObjects(created);
    return root;
}

void World::CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) const {
    out.push_back(&root);
    for (Transform* c : root.GetTransform().Children())
        CollectSubtree(c->Owner(), out);
}

void World::KillSubtree(SceneObject& root) {
    std::vector<SceneObject*> all;
    CollectSubtree(root, all);
    for (SceneObject* o : all) {
        for (auto& c : o->components_)
            c->Kill();
        o->Kill();
    }
}

void World::Destroy(Object& object) {
    if (!object.IsLive()) return;
    if (auto* o = dynamic_cast<SceneObject*>(&object)) {
        if (o->GetScene() && o->GetScene()->State() == SceneState::Dormant) {
            Log::Error("cannot destroy '" + o->Name() + "': it belongs to an object template");
            return;
        }
        KillSubtree(*o);
    } else if (auto* c = dynamic_cast<Component*>(&object)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("a transform cannot be destroyed on its own; destroy its scene object");
            return;
        }
        c->Kill();
    } else {
        return;
    }
    impl_->doomed.push_back({&object, dynamic_cast<SceneObject*>(&object), false});
}

void World::Destroy(Object& object, float delaySeconds) {
    if (delaySeconds <= 0) return Destroy(object);
    impl_->timedDestroys.push_back({Ref<Object>(&object), clock_.time_ + delaySeconds});
}

void World::DestroyImmediate(Object& object) {
    if (!object.IsLive()) return;
    Destroy(object);
    if (impl_->doomed.empty()) return;
    auto& d = impl_->doomed.back();
    if (d.object == &object && !d.handlersDone) {
        if (auto* o = dynamic_cast<SceneObject*>(&object))
            RunDestroyHandlers(*o);
        else
            RunDestroyHandlers(static_cast<Component&>(object));
        d.handlersDone = true;
    }
}

void World::KeepOnLoad(SceneObject& object) {
    SceneObject& root = object.GetTransform().Root().Owner();
    Scene* from = root.GetScene();
    if (!from || from == persistentScene_.get() || from->State() != SceneState::Loaded) return;
    std::vector<SceneObject*> subtree;
    CollectSubtree(root, subtree);
    std::unordered_set<SceneObject*> moving(subtree.begin(), subtree.end());
    auto& src = from->objects_;
    auto& dst = persistentScene_->objects_;
    for (auto& p : src)
        if (moving.count(p.get())) {
            p->scene_ = persistentScene_.get();
            dst.push_back(std::move(p));
        }
    std::erase_if(src, [](const std::unique_ptr<SceneObject>& p) { return !p; });
}

// ---- lifecycle -------------------------------------------------------------

void World::ComponentAttached(Component& c) {
    SceneObject& o = c.Owner();
    if (!o.GetScene() || o.GetScene()->State() != SceneState::Loaded) return;
    if (impl_->suspendActivation > 0) return;
    components_.push_back(&c);
    Activate(c);
}

void World::ActivateSceneObjects(const std::vector<SceneObject*>& objects) {
    std::vector<Component*> added;
    for (SceneObject* o : objects)
        for (auto& c : o->components_) {
            components_.push_back(c.get());
            added.push_back(c.get());
        }
    for (Component* c : added)
        if (c->IsLive()) Activate(*c);
}

void World::Activate(Component& c) {
    if (!c.IsLive() || c.activeAndEnabled_) return;
    SceneObject& o = c.Owner();
    if (o.Dormant() || !o.ActiveInHierarchy()) return;
    if (!c.created_) {
        c.created_ = true;
        c.OnCreate();
        if (!c.IsLive() || !o.ActiveInHierarchy()) return;
    }
    if (!c.Enabled() || c.activeAndEnabled_) return;
    c.activeAndEnabled_ = true;
    c.OnEnabled();
    if (!c.started_) impl_->pendingStart.emplace_back(&c);
}

void World::Deactivate(Component& c) {
    if (!c.activeAndEnabled_) return;
    c.activeAndEnabled_ = false;
    StopRoutinesOf(c);
    c.OnDisabled();
}

void World::ComponentEnabledChanged(Component& c) {
    if (c.Enabled())
        Activate(c);
    else
        Deactivate(c);
}

void World::ObjectActiveChanged(SceneObject& o, bool wasActive) {
    bool now = o.ActiveInHierarchy();
    if (now == wasActive || o.Dormant()) return;
    ApplyActive(o, now);
}

// Walks the subtree by index (handlers may add components or children) and
// without a scratch list, so pooled objects switch on and off allocation-free.
void World::ApplyActive(SceneObject& o, bool now) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (now)
            Activate(c);
        else
            Deactivate(c);
    }
    const auto& children = o.GetTransform().Children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        SceneObject& child = children[i]->Owner();
        if (child.activeSelf_) ApplyActive(child, now);
    }
}

void World::RunDestroyHandlers(Component& c) {
    if (c.activeAndEnabled_) {
        c.activeAndEnabled_ = false;
        StopRoutinesOf(c);
        c.OnDisabled();
    }
    StopRoutinesOf(c);
    CancelCalls(c, {});
    if (c.created_ && !c.destroyedHandled_) {
        c.destroyedHandled_ = true;
        c.OnDestroyed();
    }
}

void World::RunDestroyHandlers(SceneObject& root) {
    std::vector<SceneObject*> subtree;
    CollectSubtree(root, subtree);
    for (SceneObject* o : subtree)
        for (std::size_t i = 0; i < o->components_.size(); ++i)
            RunDestroyHandlers(*o->components_[i]);
}

void World::ProcessDestroyQueue() {
    auto& doomed = impl_->doomed;
    if (doomed.empty()) return;
    // Handlers may destroy more; run until nothing new arrives.
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        if (doomed[i].handlersDone) continue;
        doomed[i].handlersDone = true;
        if (SceneObject* o = doomed[i].sceneObject)
            RunDestroyHandlers(*o);
        else
            RunDestroyHandlers(*static_cast<Component*>(doomed[i].object));
    }
    std::vector<Impl::Doomed> batch;
    batch.swap(doomed);
    // Lists drop dead entries while the memory is still there.
    std::erase_if(components_, [](Component* c) { return !c->IsLive(); });
    std::erase_if(impl_->pendingStart, [](const Ref<Component>& r) { return !r; });

    for (auto& d : batch) {
        if (d.sceneObject) continue;
        auto* c = static_cast<Component*>(d.object);
        SceneObject& owner = c->Owner();
        if (!owner.IsLive()) continue;  // goes with its object
        for (auto& slot : systems_)
            slot.system->ComponentFreed(*c);
        std::erase_if(owner.components_,
                      [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    // Decide every root before freeing anything: a doomed child may sit in
    // the batch after its doomed parent.
    std::vector<SceneObject*> roots;
    for (auto& d : batch) {
        SceneObject* o = d.sceneObject;
        if (!o) continue;
        SceneObject* parent = o->Parent();
        if (parent && !parent->IsLive()) continue;  // goes with its parent
        if (std::find(roots.begin(), roots.end(), o) == roots.end()) roots.push_back(o);
    }
    for (SceneObject* o : roots) {
        std::vector<SceneObject*> subtree;
        CollectSubtree(*o, subtree);
        for (SceneObject* s : subtree)
            for (auto& c : s->components_)
                for (auto& slot : systems_)
                    slot.system->ComponentFreed(*c);
        o->GetTransform().DetachFromParent();
        std::unordered_set<SceneObject*> gone(subtree.begin(), subtree.end());
        auto& objs = o->GetScene()->objects_;
        std::erase_if(objs,
                      [&](const std::unique_ptr<SceneObject>& p) { return gone.count(p.get()); });
    }
    if (!impl_->doomed.empty()) ProcessDestroyQueue();
}

void World::UnloadScene(Scene& scene) {
    std::vector<SceneObject*> roots;
    for (auto& o : scene.objects_) {
        if (!o->Parent() && o->IsLive()) roots.push_back(o.get());
    }
    for (SceneObject* r : roots)
        KillSubtree(*r);
    for (SceneObject* r : roots)
        RunDestroyHandlers(*r);
    for (auto& o : scene.objects_)
        for (auto& c : o->components_)
            c->Kill();
    ProcessDestroyQueue();
    std::erase_if(components_, [](Component* c) { return !c->IsLive(); });
    std::erase_if(impl_->pendingStart, [](const Ref<Component>& r) { return !r; });
    for (auto& o : scene.objects_)
        for (auto& c : o->components_)
            for (auto& slot : systems_)
                slot.system->ComponentFreed(*c);
    scene.objects_.clear();
}

// ---- searches --------------------------------------------------------------

bool World::IsSearchable(const Component& c, bool includeInactive) const {
    if (!c.IsLive()) return false;
    const SceneObject& o = c.Owner();
    if (o.Dormant()) return false;
    return includeInactive || o.ActiveInHierarchy();
}

SceneObject* World::FindWithTag(std::string_view tag) const {
    for (Scene* s : {activeScene_.get(), persistentScene_.get()})
        for (auto& o : s->objects_)
            if (o->IsLive() && o->tag_ == tag && o->ActiveInHierarchy()) return o.get();
    return nullptr;
}

void World::FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    for (Scene* s : {activeScene_.get(), persistentScene_.get()})
        for (auto& o : s->objects_)
            if (o->IsLive() && o->tag_ == tag && o->ActiveInHierarchy()) out.push_back(o.get());
}

SceneObject* World::Find(std::string_view nameOrPath) const {
    auto slash = nameOrPath.find('/');
    std::string_view first = nameOrPath.substr(0, slash);
    for (Scene* s : {activeScene_.get(), persistentScene_.get()})
        for (auto& o : s->objects_) {
            if (!o->IsLive() || !o->ActiveInHierarchy() || o->name_ != first) continue;
            if (slash == std::string_view::npos) return o.get();
            if (o->Parent()) continue;
            if (SceneObject* f = o->Find(nameOrPath.substr(slash + 1))) return f;
        }
    return nullptr;
}

// ---- scenes ----------------------------------------------------------------

void World::LoadBuildList() {
    if (impl_->buildListLoaded) return;
    impl_->buildListLoaded = true;
    LoadError e;
    // A refused list stays empty: later loads fail without a second, misleading line.
    if (!ReadBuildList(contentRoot_ + "/build.json", buildList_, e))
        Log::Error("build list: " + e.Message());
}

int World::BuildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& World::ActiveSceneName() const {
    return activeScene_->name_;
}

std::unique_ptr<Scene> World::BuildSceneFromFile(const std::string& path, std::string name,
                                                 int buildIndex) {
    nlohmann::json j;
    LoadError e;
    if (!ReadJsonFile(path, j, e)) {
        Log::Error("scene '" + name + "': " + e.Message());
        return nullptr;
    }
    auto staged = std::make_unique<Scene>(*this, std::move(name), SceneState::Staging, buildIndex);
    LoadContext ctx(path);
    SceneLoader loader(*this, *staged, ctx);
    if (!loader.BuildScene(j) || !loader.Finish()) {
        Log::Error("scene '" + staged->name_ + "' not loaded: " + ctx.Error().Message());
        return nullptr;
    }
    return staged;
}

bool World::SwitchToScene(std::unique_ptr<Scene> staged) {
    if (!staged) return false;
    UnloadScene(*activeScene_);
    activeScene_ = std::move(staged);
    activeScene_->state_ = SceneState::Loaded;
    std::vector<SceneObject*> objects;
    for (auto& o : activeScene_->objects_)
        objects.push_back(o.get());
    ActivateSceneObjects(objects);
    return true;
}

bool World::LoadScene(std::string_view name) {
    LoadBuildList();
    int index = BuildIndexOf(name);
    if (index < 0) {
        if (!buildList_.empty())
            Log::Error("scene '" + std::string(name) + "' is not in the build list");
        return false;
    }
    impl_->loads.push_back({std::string(name), index, nullptr, false, {}});
    if (!inFrame_) ProcessSceneLoads();
    return true;
}

bool World::LoadScene(int buildIndex) {
    LoadBuildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        if (!buildList_.empty())
            Log::Error("no scene at build index " + std::to_string(buildIndex));
        return false;
    }
    return LoadScene(buildList_[static_cast<std::size_t>(buildIndex)]);
}

std::shared_ptr<SceneLoadOperation> World::LoadSceneInBackground(std::string_view name) {
    LoadBuildList();
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneName = std::string(name);
    int index = BuildIndexOf(name);
    if (index < 0) {
        if (!buildList_.empty())
            Log::Error("scene '" + std::string(name) + "' is not in the build list");
        op->failed = true;
        op->isDone = true;
        return op;
    }
    impl_->loads.push_back({std::string(name), index, op, false, {}});
    return op;
}

void World::ProcessSceneLoads() {
    auto& loads = impl_->loads;
    for (std::size_t i = 0; i < loads.size();) {
        auto& req = loads[i];
        std::string path = contentRoot_ + "/scenes/" + req.name + ".json";
        if (!req.op) {
            auto staged = BuildSceneFromFile(path, req.name, req.buildIndex);
            loads.erase(loads.begin() + static_cast<std::ptrdiff_t>(i));
            SwitchToScene(std::move(staged));
            continue;
        }
        // Background: read and parse in one frame, build when allowed.
        if (!req.parsed) {
            LoadError e;
            if (!ReadJsonFile(path, req.json, e)) {
                Log::Error("scene '" + req.name + "': " + e.Message());
                req.op->failed = req.op->isDone = true;
                loads.erase(loads.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            req.parsed = true;
            req.op->progress = 0.9f;
            ++i;
            continue;
        }
        if (!req.op->allowActivation) {
            ++i;
            continue;
        }
        auto staged = std::make_unique<Scene>(*this, req.name, SceneState::Staging, req.buildIndex);
        LoadContext ctx(path);
        SceneLoader loader(*this, *staged, ctx);
        auto op = req.op;
        bool ok = loader.BuildScene(req.json) && loader.Finish();
        std::string name = req.name;
        loads.erase(loads.begin() + static_cast<std::ptrdiff_t>(i));
        if (!ok) {
            Log::Error("scene '" + name + "' not loaded: " + ctx.Error().Message());
            op->failed = op->isDone = true;
            continue;
        }
        SwitchToScene(std::move(staged));
        op->progress = 1;
        op->isDone = true;
    }
}

bool World::LoadSceneFile(const std::string& path, std::string_view name) {
    auto staged = BuildSceneFromFile(path, std::string(name), -1);
    return SwitchToScene(std::move(staged));
}

void World::ResetActiveScene(std::string name) {
    SwitchToScene(std::make_unique<Scene>(*this, std::move(name), SceneState::Staging));
}

// ---- routines --------------------------------------------------------------

RoutineId World::StartRoutine(Component& owner, Routine routine) {
    if (!routine.Valid()) return 0;
    auto e = std::make_unique<RoutineEntry>();
    e->id = impl_->nextRoutine++;
    e->owner.Reset(&owner);
    e->ownerRaw = &owner;
    e->root = routine.Release();
    e->current = e->root;
    RoutineEntry* raw = e.get();
    impl_->routines.push_back(std::move(e));
    RoutineId id = raw->id;
    // Runs at once up to the first wait.
    RoutineEntry* outer = g_runningRoutine;
    g_runningRoutine = raw;
    raw->running = true;
    raw->kind = WaitKind::None;
    raw->current.resume();
    raw->running = false;
    g_runningRoutine = outer;
    if (raw->root.done() || raw->stop) {
        raw->root.destroy();
        raw->root = {};
        raw->done = true;
        if (impl_->resuming == 0)
            std::erase_if(impl_->routines, [](const auto& r) { return r->done; });
    }
    return id;
}

namespace {
// A running routine cannot free its own frame; it is stopped once it yields.
void StopEntry(RoutineEntry& r) {
    if (r.done) return;
    if (r.running) {
        r.stop = true;
        return;
    }
    r.root.destroy();
    r.root = {};
    r.done = true;
}
}  // namespace

void World::StopRoutine(RoutineId id) {
    for (auto& r : impl_->routines)
        if (r->id == id) StopEntry(*r);
}

void World::StopRoutinesOf(const Component& owner) {
    for (auto& r : impl_->routines)
        if (r->ownerRaw == &owner) StopEntry(*r);
}

void World::ResumeRoutines(WaitKind kind) {
    ++impl_->resuming;
    auto& list = impl_->routines;
    const std::uint64_t frame = clock_.FrameCount();
    const std::uint64_t step = clock_.PhysicsStepCount();
    for (std::size_t i = 0; i < list.size(); ++i) {
        RoutineEntry* r = list[i].get();
        if (r->done) continue;
        bool due = false;
        if (kind == WaitKind::PhysicsStep) {
            due = r->kind == WaitKind::PhysicsStep && r->step < step;
        } else if (kind == WaitKind::EndOfFrame) {
            due = r->kind == WaitKind::EndOfFrame;
        } else if (r->frame < frame) {
            if (r->kind == WaitKind::Frame) due = true;
            if (r->kind == WaitKind::Seconds) due = clock_.Time() >= r->until;
            if (r->kind == WaitKind::Condition) due = !r->condition || r->condition();
        }
        if (!due) continue;
        Component* owner = r->owner.Get();
        if (!owner || !owner->IsActiveAndEnabled()) {
            r->root.destroy();
            r->root = {};
            r->done = true;
            continue;
        }
        RoutineEntry* outer = g_runningRoutine;
        g_runningRoutine = r;
        r->running = true;
        r->kind = WaitKind::None;
        r->current.resume();
        r->running = false;
        g_runningRoutine = outer;
        if (r->root.done() || r->stop) {
            r->root.destroy();
            r->root = {};
            r->done = true;
        }
    }
    if (--impl_->resuming == 0) std::erase_if(list, [](const auto& r) { return r->done; });
}

// ---- delayed calls ---------------------------------------------------------

void World::CallLater(Component& c, const OperationInfo& op, float delay, float repeat) {
    impl_->calls.push_back({Ref<Component>(&c), &c, &op, clock_.Time() + std::max(0.0f, delay),
                            repeat, impl_->nextCallSeq++, false});
}

void World::CancelCalls(const Component& c, std::string_view operation) {
    for (auto& call : impl_->calls)
        if (call.raw == &c && (operation.empty() || call.op->name == operation))
            call.cancelled = true;
}

bool World::HasPendingCall(const Component& c, std::string_view operation) const {
    for (auto& call : impl_->calls)
        if (!call.cancelled && call.raw == &c && call.target &&
            (operation.empty() || call.op->name == operation))
            return true;
    return false;
}

void World::RunDelayedCalls() {
    auto& calls = impl_->calls;
    const std::uint64_t lastSeq = impl_->nextCallSeq;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        auto call = calls[i];
        if (call.cancelled || call.seq >= lastSeq || clock_.Time() < call.due) continue;
        Component* c = call.target.Get();
        if (!c) {
            calls[i].cancelled = true;
            continue;
        }
        if (call.repeat > 0)
            calls[i].due += call.repeat;
        else
            calls[i].cancelled = true;
        call.op->invoke(call.op->declaringType->fromObject(c), Value{});
    }
    std::erase_if(calls, [](const Impl::DelayedCall& c) { return c.cancelled; });
}

// ---- the frame ---------------------------------------------------------------

void World::RunStartPending() {
    auto& pending = impl_->pendingStart;
    if (pending.empty()) return;
    std::vector<Ref<Component>> waiting;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Component* c = pending[i].Get();
        if (!c || c->started_) continue;
        if (!c->activeAndEnabled_) {
            waiting.push_back(pending[i]);
            continue;
        }
        c->started_ = true;
        c->OnStart();
    }
    pending.swap(waiting);
}

void World::RunPhysicsSteps() {
    const float step = clock_.fixedStep_;
    int steps = 0;
    constexpr int kMaxStepsPerFrame = 20;
    while (clock_.fixedTime_ + step <= clock_.time_ + 1e-9) {
        if (++steps > kMaxStepsPerFrame) {
            clock_.fixedTime_ = clock_.time_;  // drop what cannot be caught up
            break;
        }
        clock_.fixedTime_ += step;
        clock_.inPhysicsStep_ = true;
        ++clock_.physicsSteps_;
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i];
            if (c->IsLive() && c->activeAndEnabled_ && c->started_) c->OnPhysicsStep();
        }
        ResumeRoutines(WaitKind::PhysicsStep);
        for (std::size_t i = 0; i < systems_.size(); ++i)
            systems_[i].system->Simulate(step);
        for (std::size_t i = 0; i < systems_.size(); ++i)
            systems_[i].system->AfterSimulate();
        clock_.inPhysicsStep_ = false;
    }
}

void World::Step() {
    inFrame_ = true;
    ++clock_.frameCount_;
    clock_.unscaledDeltaTime_ = options_.frameTime;
    clock_.unscaledTime_ += options_.frameTime;
    clock_.deltaTime_ = options_.frameTime * clock_.timeScale_;
    clock_.time_ += clock_.deltaTime_;

    MainThreadQueue::Drain();
    RunStartPending();
    RunPhysicsSteps();
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i].system->UpdateInput();

    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c->IsLive() && c->activeAndEnabled_ && c->started_) c->OnFrame();
    }
    RunDelayedCalls();
    ResumeRoutines(WaitKind::Frame);

    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i].system->Animate(clock_.deltaTime_);
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c->IsLive() && c->activeAndEnabled_ && c->started_) c->OnAfterFrame();
    }
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c->IsLive() && c->activeAndEnabled_ && c->started_) c->OnOverlay();
    }
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i].system->Render();
    ResumeRoutines(WaitKind::EndOfFrame);

    auto& timed = impl_->timedDestroys;
    for (std::size_t i = 0; i < timed.size(); ++i)
        if (clock_.time_ >= timed[i].due) {
            if (Object* o = timed[i].object.Get()) Destroy(*o);
            timed[i].object.Reset();
        }
    std::erase_if(timed, [](const Impl::TimedDestroy& t) { return !t.object; });
    ProcessDestroyQueue();
    ProcessSceneLoads();
    inFrame_ = false;
}

void World::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        Step();
}

void World::StepSeconds(double seconds) {
    double end = clock_.time_ + seconds;
    do {
        Step();
    } while (clock_.time_ + 1e-9 < end && clock_.timeScale_ > 0);
}

// ---- systems -----------------------------------------------------------------

WorldSystem* World::FindSystemByType(std::type_index t) const {
    for (auto& slot : systems_)
        if (slot.type == t) return slot.system.get();
    return nullptr;
}

WorldSystem& World::AddSystem(std::type_index t, int order, std::unique_ptr<WorldSystem> s) {
    auto at = std::upper_bound(systems_.begin(), systems_.end(), order,
                               [](int o, const SystemSlot& slot) { return o < slot.order; });
    at = systems_.insert(at, SystemSlot{t, order, std::move(s)});
    return *at->system;
}

namespace Time {
double Now() {
    return World::Current().Clock().Time();
}
float Delta() {
    return World::Current().Clock().DeltaTime();
}
float TimeScale() {
    return World::Current().Clock().TimeScale();
}
void SetTimeScale(float scale) {
    World::Current().Clock().SetTimeScale(scale);
}
double Unscaled() {
    return World::Current().Clock().UnscaledTime();
}
float UnscaledDelta() {
    return World::Current().Clock().UnscaledDeltaTime();
}
float FixedStep() {
    return World::Current().Clock().FixedStep();
}
}  // namespace Time

}  // namespace fps
