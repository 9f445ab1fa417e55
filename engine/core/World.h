#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace fps {

class Component;
class SceneObject;
class Transform;
class Scene;
class Object;
class TemplateLibrary;
class AssetDatabase;
class SceneLoader;
struct OperationInfo;

// Where an engine system sits among the others in every phase of the frame.
// Each system class declares its place (`static constexpr SystemOrder kOrder`),
// so the frame order never depends on which component touched a system first.
enum class SystemOrder : int {
    Physics = 100,
    Navigation = 200,
    Input = 300,
    Animation = 400,
    Audio = 500,
    Effects = 600,
    Render = 700,
};

// An engine service that takes part in the frame (physics, input, animation,
// rendering). Systems are created on first use and called in their declared
// order (`kOrder`), whatever the order of creation.
//
// One frame (World::Step), phase by phase; within a phase components run in
// creation order and systems in their declared order:
//   1. the main-thread queue;
//   2. OnStart of every component enabled since the last frame;
//   3. for each due physics step: OnPhysicsStep, routines waiting for a
//      physics step, then Simulate and AfterSimulate of every system;
//   4. UpdateInput;
//   5. OnFrame, then due delayed calls and routines;
//   6. Animate;
//   7. OnAfterFrame;
//   8. OnOverlay;
//   9. Render, then routines waiting for the end of the frame;
//  10. timed and deferred destruction (ComponentFreed before memory goes),
//      then the scene switches asked for during the frame.
// A component is called in the phases 3, 5, 7 and 8 only when its type
// overrides that handler.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void Simulate(float step) { (void)step; }
    // After each simulation step: hand out the contacts gathered during it.
    virtual void AfterSimulate() {}
    virtual void UpdateInput() {}
    virtual void Animate(float deltaTime) { (void)deltaTime; }
    virtual void Render() {}
    // A component is about to be freed (deferred destruction of the frame).
    virtual void ComponentFreed(Component& c) { (void)c; }
};

struct WorldOptions {
    // Folder with build.json, scenes/, templates/, assets/, resources/.
    // Empty: $FPS_CONTENT_DIR, else the shipped content of this build.
    std::string contentRoot;
    // Headless runs and tests use a fixed frame time (seconds of real time
    // per frame, before the time scale).
    float frameTime = 1.0f / 60.0f;
};

// A background scene load: progresses by itself over frames; the switch
// happens only once `allowActivation` is set.
struct SceneLoadOperation {
    std::string sceneName;
    float progress = 0;
    bool allowActivation = true;
    bool isDone = false;
    bool failed = false;
};

// The running game: loaded scenes, the frame loop, the clock, and the
// object services. One per run; tests make their own.
class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world being run; asserts that there is one.
    static World& Current();
    static World* CurrentOrNull();

    const std::string& ContentRoot() const { return contentRoot_; }
    GameClock& Clock() { return clock_; }
    const GameClock& Clock() const { return clock_; }
    float FrameTime() const { return options_.frameTime; }
    void SetFrameTime(float seconds) { options_.frameTime = seconds; }

    // Runs one frame in the fixed order of the engine.
    void Step();
    void StepFrames(int frames);
    // Runs frames until `seconds` of game time passed (at least one frame).
    void StepSeconds(double seconds);

    // Objects. New objects go to the active scene.
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Deep copy of `original` and its subtree (a template's dormant root or
    // a live object). References inside the tree point at the copies.
    SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);
    SceneObject& Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                             Transform* parent = nullptr);
    // Ends liveness now; handlers run and memory is freed at the end of the
    // frame. Works on scene objects (with their subtree) and components.
    void Destroy(Object& object);
    void Destroy(Object& object, float delaySeconds);
    // Runs the handlers at once; memory still goes at the end of the frame.
    void DestroyImmediate(Object& object);
    // Moves the root of `object` to the scene that survives scene loads.
    void KeepOnLoad(SceneObject& object);

    // Searches over the loaded scenes in creation order.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    void FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
    // An active object by name, or by a slash-separated path from a root.
    SceneObject* Find(std::string_view nameOrPath) const;

    // Scenes. Loads replace the active scene at the end of the frame (or at
    // once when no frame is running). Unknown names are errors in the log.
    // A load asked for by a handler while objects are being switched on
    // outside a frame (a scene's activation, an Instantiate, an AddComponent)
    // waits until that outermost activation returns, then happens.
    const std::vector<std::string>& BuildList() const { return buildList_; }
    bool LoadScene(std::string_view name);
    bool LoadScene(int buildIndex);
    std::shared_ptr<SceneLoadOperation> LoadSceneInBackground(std::string_view name);
    Scene* ActiveScene() const { return activeScene_.get(); }
    const std::string& ActiveSceneName() const;
    Scene& PersistentScene() const { return *persistentScene_; }
    // Builds a scene from a file path (tests and tools), replacing the active one now.
    bool LoadSceneFile(const std::string& path, std::string_view name);
    // Builds an empty active scene with that name.
    void ResetActiveScene(std::string name);

    TemplateLibrary& Templates() { return *templates_; }
    AssetDatabase& Assets() { return *assets_; }
    AssetDatabase& Resources() { return *resources_; }

    template <class S>
    S& System();
    template <class S>
    S* FindSystem() const;

    // State that the layers above the engine keep per world (event lists,
    // lookup caches, tables): one T per world, default-made on first use.
    // It lives until the world goes: it is destroyed after the world's
    // scenes, assets and systems (so their destroy handlers still reach it),
    // in the reverse order of creation; the reference stays valid until
    // then. A new world starts without any. Lookups after the first index a
    // table and allocate nothing.
    template <class T>
    T& Service();
    // This world's T if one was made, else null (makes none).
    template <class T>
    T* FindService() const;

    // Routine scheduling (used by components).
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutinesOf(const Component& owner);

    // Delayed calls by name (used by components).
    void CallLater(Component& c, const OperationInfo& op, float delay, float repeat);
    void CancelCalls(const Component& c, std::string_view operation);
    bool HasPendingCall(const Component& c, std::string_view operation) const;

    // Called by scene objects and components as their state changes.
    void ComponentAttached(Component& c);
    void ComponentEnabledChanged(Component& c);
    void ObjectActiveChanged(SceneObject& o, bool wasActive);

    // Components of loaded scenes in creation order (dead ones included until
    // the end of the frame).
    const std::vector<Component*>& AllComponents() const { return components_; }
    bool InFrame() const { return inFrame_; }

private:
    friend class SceneLoader;
    friend class TemplateLibrary;
    struct Impl;
    class ActivationScope;

    void Activate(Component& c);
    void Deactivate(Component& c);
    void ApplyActive(SceneObject& o, bool now);
    // Adds a component to the world's lists, in creation order: every
    // component to the search list, and to the list of each frame phase
    // whose handler its type overrides.
    void Track(Component& c);
    // Drops dead components from the lists (once per destroy batch).
    void DropDeadFromLists();
    void RunStartPending();
    void RunPhysicsSteps();
    template <void (Component::*Hook)()>
    void RunHook(const std::vector<Component*>& list);
    void ProcessTimedDestroys();
    void ProcessDestroyQueue();
    void FreeObjects(const std::vector<SceneObject*>& roots);
    void ProcessSceneLoads();
    bool SwitchToScene(std::unique_ptr<Scene> staged);
    void UnloadScene(Scene& scene);
    void ActivateSceneObjects(const std::vector<SceneObject*>& objects);
    SceneObject& NewObject(Scene& scene, std::string name, Transform* parent);
    // Copies a tree into `target` without lifecycle calls; appends the new
    // objects to `created` in creation order.
    SceneObject& CopyTree(Scene& target, const SceneObject& original, Transform* parent,
                          std::vector<SceneObject*>& created);
    // An object made under a parent that is being destroyed: it is dead from
    // the start and freed with that parent.
    void RefuseUnderDyingParent(SceneObject& root, const Transform& parent);
    std::unique_ptr<Scene> BuildSceneFromFile(const std::string& path, std::string name,
                                              int buildIndex);
    int BuildIndexOf(std::string_view name) const;
    void LoadBuildList();
    void CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) const;
    void KillSubtree(SceneObject& root);
    void RunDestroyHandlers(SceneObject& root);
    void RunDestroyHandlers(Component& c);
    bool IsSearchable(const Component& c, bool includeInactive) const;
    WorldSystem* FindSystemByType(std::type_index t) const;
    WorldSystem& AddSystem(std::type_index t, int order, std::unique_ptr<WorldSystem> s);

    struct ServiceBox {
        virtual ~ServiceBox() = default;
    };
    template <class T>
    struct ServiceOf final : ServiceBox {
        T value;
    };
    // Each service type gets a small number on its first use in the process.
    static std::size_t NewServiceKey();
    template <class T>
    static std::size_t ServiceKey() {
        static const std::size_t key = NewServiceKey();
        return key;
    }
    ServiceBox& AddService(std::size_t key, std::unique_ptr<ServiceBox> box);
    void DestroyServices();

    WorldOptions options_;
    std::string contentRoot_;
    GameClock clock_;
    World* previous_ = nullptr;
    std::vector<std::string> buildList_;
    std::unique_ptr<Scene> persistentScene_;
    std::unique_ptr<Scene> activeScene_;
    std::vector<Component*> components_;
    // Per frame phase: the components whose type overrides its handler.
    std::vector<Component*> frameList_;
    std::vector<Component*> physicsList_;
    std::vector<Component*> afterFrameList_;
    std::vector<Component*> overlayList_;
    bool inFrame_ = false;
    std::unique_ptr<TemplateLibrary> templates_;
    std::unique_ptr<AssetDatabase> assets_;
    std::unique_ptr<AssetDatabase> resources_;
    struct SystemSlot {
        std::type_index type;
        int order;
        std::unique_ptr<WorldSystem> system;
    };
    std::vector<SystemSlot> systems_;
    // Indexed by service key; empty where this world made none.
    std::vector<std::unique_ptr<ServiceBox>> services_;
    std::vector<std::size_t> serviceOrder_;
    std::unique_ptr<Impl> impl_;
};

template <class S>
S& World::System() {
    if (auto s = FindSystemByType(typeid(S))) return static_cast<S&>(*s);
    return static_cast<S&>(
        AddSystem(typeid(S), static_cast<int>(S::kOrder), std::make_unique<S>(*this)));
}

template <class S>
S* World::FindSystem() const {
    return static_cast<S*>(FindSystemByType(typeid(S)));
}

template <class T>
T& World::Service() {
    const std::size_t key = ServiceKey<T>();
    if (key < services_.size() && services_[key])
        return static_cast<ServiceOf<T>&>(*services_[key]).value;
    return static_cast<ServiceOf<T>&>(AddService(key, std::make_unique<ServiceOf<T>>())).value;
}

template <class T>
T* World::FindService() const {
    const std::size_t key = ServiceKey<T>();
    if (key < services_.size() && services_[key])
        return &static_cast<ServiceOf<T>&>(*services_[key]).value;
    return nullptr;
}

}  // namespace fps
