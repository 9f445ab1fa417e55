/*
 * Keeps a world's objects and components and drives them frame by frame. Objects belong to scenes,
 * while the world keeps flat lists of component pointers, one for searches and one for each kind
 * of handler. A component enters those lists through Track, gets its create and enable handlers
 * from Activate, and its start handler from the next RunStartPending. Copies and batches of
 * objects are built with activation suspended and switched on together once complete. Step then
 * walks the lists in a fixed order of phases and leaves destruction and scene switches to the end,
 * when no list is being walked.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "engine/core/Assert.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/WorldImpl.h"

#ifndef FPS_CONTENT_DIR
#define FPS_CONTENT_DIR "content"
#endif

namespace fps {

namespace {
// The world made last. Each world remembers the one before it and puts it back when destroyed, so
// nested worlds must end in the reverse order of their making.
World* g_current = nullptr;
}  // namespace

World::World(WorldOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>(clock_)) {
    previous_ = g_current;
    g_current = this;
    contentRoot_ = options_.contentRoot;
    if (contentRoot_.empty()) {
        const char* env = std::getenv("FPS_CONTENT_DIR");
        // The option wins over the environment variable, which wins over the built-in path. A
        // variable that is set but empty counts as unset.
        contentRoot_ = env && *env ? env : FPS_CONTENT_DIR;
    }
    // Both scenes start as Loaded, because ComponentAttached tracks and activates nothing in a
    // scene in another state.
    persistentScene_ = std::make_unique<Scene>(*this, "Persistent", SceneState::Loaded);
    activeScene_ = std::make_unique<Scene>(*this, "", SceneState::Loaded);
    templates_ = std::make_unique<TemplateLibrary>(*this);
    assets_ = std::make_unique<AssetDatabase>(*this, contentRoot_ + "/assets");
    resources_ = std::make_unique<AssetDatabase>(*this, contentRoot_ + "/resources");
}

// Scenes are unloaded while templates, assets, systems and services still exist, since handlers
// and destructors may reach for them. Services go after the systems, and the previous world
// becomes current only at the end, so Current() names this world throughout the teardown.
World::~World() {
    impl_->closing = true;
    UnloadScene(*activeScene_);
    UnloadScene(*persistentScene_);
    impl_->routines.Clear();
    activeScene_.reset();
    persistentScene_.reset();
    templates_.reset();
    assets_.reset();
    resources_.reset();
    systems_.clear();
    DestroyServices();
    g_current = previous_;
}

World& World::Current() {
    FPS_ASSERT(g_current, "no world is running");
    return *g_current;
}
World* World::CurrentOrNull() {
    return g_current;
}

// ---- objects ---------------------------------------------------------------

SceneObject& World::NewObject(Scene& scene, std::string name, Transform* parent) {
    // Plain new, because the constructor is private and open to World as a friend, which
    // make_unique is not.
    auto obj = std::unique_ptr<SceneObject>(new SceneObject(*this, &scene, std::move(name)));
    SceneObject& o = *obj;
    scene.objects_.push_back(std::move(obj));
    // The world pose is not kept: the new object's local pose stays as it is and now counts from
    // the parent.
    if (parent) o.GetTransform().SetParent(parent, false);
    return o;
}

void World::RefuseUnderDyingParent(SceneObject& root, const Transform& parent) {
    Log::Error("cannot create '" + root.Name() + "' under '" + parent.Owner().Name() +
               "': that object is being destroyed; the new object goes with it");
    // CreateObject and Instantiate still return the object, so their callers get a valid reference
    // for now, but its components are never activated.
    KillSubtree(root);
}

SceneObject& World::CreateObject(std::string name, Transform* parent) {
    Scene& scene = parent ? *parent->Owner().GetScene() : *activeScene_;
    if (parent && !parent->Owner().IsLive()) {
        // Makes ComponentAttached return early, so nothing attached to an object that is about to
        // be killed is tracked or gets a handler call.
        ++impl_->suspendActivation;
        SceneObject& o = NewObject(scene, std::move(name), parent);
        --impl_->suspendActivation;
        RefuseUnderDyingParent(o, *parent);
        return o;
    }
    return NewObject(scene, std::move(name), parent);
}

SceneObject& World::CopyTree(Scene& target, const SceneObject& original, Transform* parent,
                             std::vector<SceneObject*>& created) {
    // Without this, AddComponent would run OnCreate and OnEnabled on a component whose fields are
    // not copied yet. The caller activates everything in `created` afterwards.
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
        // Written straight to the fields, without marking a change: nobody watches a transform
        // this new.
        dt.localPosition_ = st.localPosition_;
        dt.localRotation_ = st.localRotation_;
        dt.localScale_ = st.localScale_;
        ctx.Map(&src, &dst);
        ctx.Map(&st, &dt);
        objects.emplace_back(&src, &dst);
        for (const auto& c : src.Components()) {
            // The transform came with the new object and is copied above, so adding it again would
            // give the copy two. A component without type information cannot be made by type.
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
    // Fields are copied in a second pass, when the map knows every copied object and component. If
    // a root component refers to one on a child, the child's copy does not exist yet while the
    // root is being built.
    for (auto& [src, dst] : components)
        CopyObjectFields(*src->Type(), *dst, *src, ctx);
    --impl_->suspendActivation;
    return root;
}

SceneObject& World::Instantiate(const SceneObject& original, Transform* parent) {
    std::vector<SceneObject*> created;
    Scene& scene = parent ? *parent->Owner().GetScene() : *activeScene_;
    SceneObject& root = CopyTree(scene, original, parent, created);
    if (parent && !parent->Owner().IsLive()) {
        RefuseUnderDyingParent(root, *parent);
        return root;
    }
    ActivateSceneObjects(created);
    return root;
}

SceneObject& World::Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                                Transform* parent) {
    std::vector<SceneObject*> created;
    Scene& scene = parent ? *parent->Owner().GetScene() : *activeScene_;
    SceneObject& root = CopyTree(scene, original, parent, created);
    // Set before activation, so OnCreate and OnEnabled already see the final pose. It is a world
    // pose, even under a parent.
    root.GetTransform().SetPositionAndRotation(position, rotation);
    if (parent && !parent->Owner().IsLive()) {
        RefuseUnderDyingParent(root, *parent);
        return root;
    }
    ActivateSceneObjects(created);
    return root;
}

void World::KeepOnLoad(SceneObject& object) {
    // A dying object stays where it is and goes with its scene.
    if (!object.IsLive()) return;
    // The whole tree moves, even when the call names a child, because a parent and its children
    // must not end up in different scenes.
    SceneObject& root = object.GetTransform().Root().Owner();
    Scene* from = root.GetScene();
    if (!from || from == persistentScene_.get() || from->State() != SceneState::Loaded) return;
    std::vector<SceneObject*> subtree;
    CollectSubtree(root, subtree);
    std::unordered_set<SceneObject*> moving(subtree.begin(), subtree.end());
    auto& src = from->objects_;
    auto& dst = persistentScene_->objects_;
    // Moving out leaves null entries, so the source list keeps its size during the loop and is
    // compacted afterwards. Only ownership changes hands: the world's component lists hold the
    // same pointers, and no handler runs.
    for (auto& p : src)
        if (moving.count(p.get())) {
            p->scene_ = persistentScene_.get();
            dst.push_back(std::move(p));
        }
    std::erase_if(src, [](const std::unique_ptr<SceneObject>& p) { return !p; });
}

// ---- lifecycle -------------------------------------------------------------

void World::Track(Component& c) {
    // Tracked whether active or not, because searches may ask for inactive components. Track each
    // component once only: a second entry would call its handlers twice per frame.
    components_.push_back(&c);
    const std::uint8_t hooks = c.hooks_;
    if (hooks & Component::kFrameHook) frameList_.push_back(&c);
    if (hooks & Component::kPhysicsStepHook) physicsList_.push_back(&c);
    if (hooks & Component::kAfterFrameHook) afterFrameList_.push_back(&c);
    if (hooks & Component::kOverlayHook) overlayList_.push_back(&c);
}

void World::DropDeadFromLists() {
    // Reads every listed component, so it must run before the dead ones are freed. Erasing shifts
    // the entries, so it must not run while RunHook is walking a list.
    auto dead = [](Component* c) { return !c->IsLive(); };
    std::erase_if(components_, dead);
    std::erase_if(frameList_, dead);
    std::erase_if(physicsList_, dead);
    std::erase_if(afterFrameList_, dead);
    std::erase_if(overlayList_, dead);
}

void World::ComponentAttached(Component& c) {
    SceneObject& o = c.Owner();
    // Objects of a scene that is still loading are tracked and activated in one go by
    // ActivateSceneObjects; doing it here as well would list them twice.
    if (!o.GetScene() || o.GetScene()->State() != SceneState::Loaded) return;
    if (impl_->suspendActivation > 0) return;
    Track(c);
    ActivationScope activation(*this);
    Activate(c);
}

void World::ActivateSceneObjects(const std::vector<SceneObject*>& objects) {
    ActivationScope activation(*this);
    // Everything is tracked before the first handler runs, so an OnCreate that searches the world
    // finds the whole batch. The separate list also keeps the loop valid when a handler adds
    // components; those come in through ComponentAttached.
    std::vector<Component*> added;
    for (SceneObject* o : objects)
        for (auto& c : o->components_) {
            Track(*c);
            added.push_back(c.get());
        }
    for (Component* c : added)
        if (c->IsLive()) Activate(*c);
}

void World::Activate(Component& c) {
    // Harmless to call again: an active component is left alone, and one on an inactive object
    // waits until the object is switched on.
    if (!c.IsLive() || c.activeAndEnabled_) return;
    SceneObject& o = c.Owner();
    if (o.Dormant() || !o.ActiveInHierarchy()) return;
    if (!c.created_) {
        // OnCreate runs once, even for a disabled component, as soon as its object is active. The
        // flag is set first so that a nested Activate does not repeat the call.
        c.created_ = true;
        c.OnCreate();
        // OnCreate may have destroyed the component or switched its object off. It may also have
        // enabled the component itself, which the next check catches.
        if (!c.IsLive() || !o.ActiveInHierarchy()) return;
    }
    if (!c.Enabled() || c.activeAndEnabled_) return;
    c.SetActiveAndEnabled(true);
    c.OnEnabled();
    // Enabling, disabling and enabling again before the next frame queues the component twice;
    // RunStartPending then starts it at the first entry and skips the second.
    if (!c.started_) impl_->pendingStart.emplace_back(&c);
}

void World::Deactivate(Component& c) {
    // A component that never became active gets no OnDisabled, so enable and disable calls stay
    // paired.
    if (!c.activeAndEnabled_) return;
    c.SetActiveAndEnabled(false);
    impl_->routines.StopAllOf(c);
    c.OnDisabled();
}

void World::ComponentEnabledChanged(Component& c) {
    ActivationScope activation(*this);
    if (c.Enabled())
        Activate(c);
    else
        Deactivate(c);
}

void World::ObjectActiveChanged(SceneObject& o, bool wasActive) {
    bool now = o.ActiveInHierarchy();
    // `wasActive` is the state in the hierarchy before the change. Under an inactive parent both
    // values are false, so flipping the object's own flag calls no handlers.
    if (now == wasActive || o.Dormant()) return;
    ActivationScope activation(*this);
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
        // A child whose own flag is off was inactive before and stays so, along with everything
        // below it.
        if (child.activeSelf_) ApplyActive(child, now);
    }
}

// ---- searches --------------------------------------------------------------

bool World::IsSearchable(const Component& c, bool includeInactive) const {
    if (!c.IsLive()) return false;
    const SceneObject& o = c.Owner();
    // Templates stay hidden even when inactive objects are asked for.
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
            // A path starts at a root: "Crate" finds an object of that name at any depth, while
            // "Crate/Lid" tries only roots named "Crate". When one has no "Lid", the search goes
            // on to the next.
            if (o->Parent()) continue;
            if (SceneObject* f = o->Find(nameOrPath.substr(slash + 1))) return f;
        }
    return nullptr;
}

// ---- routines and delayed calls ----------------------------------------------

RoutineId World::StartRoutine(Component& owner, Routine routine) {
    return impl_->routines.Start(owner, std::move(routine));
}

void World::StopRoutine(RoutineId id) {
    impl_->routines.Stop(id);
}

void World::StopRoutinesOf(const Component& owner) {
    impl_->routines.StopAllOf(const_cast<Component&>(owner));
}

void World::CallLater(Component& c, const OperationInfo& op, float delay, float repeat) {
    // Stored as an absolute time on the scaled clock: a delay of 2 asked for at time 5 is due at
    // 7, and a negative delay counts as 0.
    impl_->calls.Add(c, op, clock_.Time() + std::max(0.0f, delay), repeat);
}

void World::CancelCalls(const Component& c, std::string_view operation) {
    impl_->calls.Cancel(c, operation);
}

bool World::HasPendingCall(const Component& c, std::string_view operation) const {
    return impl_->calls.Has(c, operation);
}

// ---- the frame ---------------------------------------------------------------

// Everything enabled since the last pass starts now, including what those
// start handlers enable; the list is emptied in place.
void World::RunStartPending() {
    auto& pending = impl_->pendingStart;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Component* c = pending[i].Get();
        // A component disabled before its start loses its entry here; Activate queues it again
        // when it is next enabled.
        if (!c || c->started_ || !c->activeAndEnabled_) continue;
        c->MarkStarted();
        c->OnStart();
    }
    pending.clear();
}

// By index: a handler may make components, which join the end of the list.
template <void (Component::*Hook)()>
void World::RunHook(const std::vector<Component*>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        // Checked right before the call, so a component switched off by an earlier handler of the
        // same pass is skipped.
        if (c->Ticks()) (c->*Hook)();
    }
}

void World::RunPhysicsSteps() {
    const float step = clock_.fixedStep_;
    int steps = 0;
    constexpr int kMaxStepsPerFrame = 20;
    // Time left over carries to the next frame. With a step of 0.02 and frames of 0.05, the first
    // frame runs 2 steps, to 0.04, and the second runs 3, to 0.10. The small tolerance keeps
    // rounding from putting off a step that is exactly due.
    while (clock_.fixedTime_ + step <= clock_.time_ + 1e-9) {
        // If 50 steps are due, 20 run and the other 30 are skipped, so one slow frame does not
        // make the following ones slow too.
        if (++steps > kMaxStepsPerFrame) {
            clock_.fixedTime_ = clock_.time_;  // drop what cannot be caught up
            break;
        }
        clock_.fixedTime_ += step;
        clock_.inPhysicsStep_ = true;
        ++clock_.physicsSteps_;
        RunHook<&Component::OnPhysicsStep>(physicsList_);
        impl_->routines.Resume(WaitKind::PhysicsStep);
        // All systems finish simulating before AfterSimulate runs on the first, so what it calls
        // sees every system at the end of the step. Indices are used because a handler may add a
        // system, which can reallocate the list.
        for (std::size_t i = 0; i < systems_.size(); ++i)
            systems_[i].system->Simulate(step);
        for (std::size_t i = 0; i < systems_.size(); ++i)
            systems_[i].system->AfterSimulate();
        clock_.inPhysicsStep_ = false;
    }
}

// The phases of a frame, in their fixed order; systems run in their
// declared order within each phase.
void World::Step() {
    inFrame_ = true;
    ++clock_.frameCount_;
    clock_.unscaledDeltaTime_ = options_.frameTime;
    clock_.unscaledTime_ += options_.frameTime;
    // At a time scale of 0 the scaled clock stands still, but frames, their handlers and the
    // unscaled clock go on.
    clock_.deltaTime_ = options_.frameTime * clock_.timeScale_;
    clock_.time_ += clock_.deltaTime_;

    // 1. Main-thread queue.
    MainThreadQueue::Drain();
    // 2. Start handlers.
    RunStartPending();
    // 3. Physics steps: handlers, routines, simulation, contacts.
    RunPhysicsSteps();
    // 4. Input.
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i].system->UpdateInput();
    // 5. Frame handlers, delayed calls, routines.
    RunHook<&Component::OnFrame>(frameList_);
    impl_->calls.Run(clock_);
    impl_->routines.Resume(WaitKind::Frame);
    // 6. Animation.
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i].system->Animate(clock_.deltaTime_);
    // 7. After-frame handlers.
    RunHook<&Component::OnAfterFrame>(afterFrameList_);
    // 8. Overlay.
    RunHook<&Component::OnOverlay>(overlayList_);
    // 9. Render, then routines waiting for the end of the frame.
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i].system->Render();
    impl_->routines.Resume(WaitKind::EndOfFrame);
    // 10. Destruction, then scene switches.
    ProcessTimedDestroys();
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
    // Runs at least one frame and may overshoot: 0.05 seconds in frames of 0.02 takes 3 frames.
    // The time scale check ends the loop when time stands still, as the end would never be
    // reached.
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
    // Keeps the list sorted, with equal orders in the sequence they were added: into 10, 20, 20 a
    // new 20 goes last and a 15 goes second. Slots may move, but the systems themselves do not, so
    // pointers to them stay valid.
    auto at = std::upper_bound(systems_.begin(), systems_.end(), order,
                               [](int o, const SystemSlot& slot) { return o < slot.order; });
    at = systems_.insert(at, SystemSlot{t, order, std::move(s)});
    return *at->system;
}

std::size_t World::NewServiceKey() {
    // Counted for the whole process and not per world, so a world that uses only some services has
    // empty slots: adding key 5 first makes six, five of them null.
    static std::size_t next = 0;
    return next++;
}

World::ServiceBox& World::AddService(std::size_t key, std::unique_ptr<ServiceBox> box) {
    if (services_.size() <= key) services_.resize(key + 1);
    services_[key] = std::move(box);
    serviceOrder_.push_back(key);
    return *services_[key];
}

void World::DestroyServices() {
    // A service's destructor may still reach another one, even make it anew;
    // that one is destroyed in turn.
    while (!serviceOrder_.empty()) {
        // Newest first. The key and the box are taken out before the destructor runs, so a service
        // made anew meanwhile gets a fresh entry, which this loop then reaches.
        const std::size_t key = serviceOrder_.back();
        serviceOrder_.pop_back();
        std::unique_ptr<ServiceBox> box = std::move(services_[key]);
        box.reset();
    }
}

namespace Time {
// Like the rest of this group, reads the current world's clock and asserts when no world exists.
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
