#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

namespace fps {

class SceneObject;
class Transform;
class Collider;
class World;

// A piece of behaviour or data attached to a scene object. The world calls
// the lifecycle handlers below in creation order:
//   OnCreate      once, when the object is first active (at once if it is);
//   OnEnabled     each time the component becomes enabled on an active object;
//   OnStart       once, before the first frame in which it is enabled;
//   OnFrame, OnPhysicsStep, OnAfterFrame, OnOverlay while enabled and started;
//   OnDisabled    each time it stops being enabled on an active object;
//   OnDestroyed   once, when its object (or the component) is destroyed in a
//                 loaded scene, whether or not it was ever created or started.
//                 A component whose object never became active sees only this
//                 one handler, so it must not rely on anything OnCreate set up.
// The four per-frame handlers cost nothing for a type that does not override
// them: the world keeps one list per handler of the components whose type
// does (see HookMaskOf).
//
// Adding a component to an object that is being destroyed is refused (an
// error in the log, null returned).
// For the physics and animation systems: hand a contact or root motion to a component.
void DeliverTriggerEnter(Component& c, Collider& other);
void DeliverTriggerExit(Component& c, Collider& other);
void DeliverRootMotion(Component& c);

class Component : public Object {
public:
    using ReflectBase = void;
    static constexpr const char* kTypeName = "Component";
    static void Reflect(TypeBuilder<Component>&) {}

    Component();
    ~Component() override;

    SceneObject& Owner() const { return *owner_; }
    Transform& GetTransform() const;
    const std::string& Name() const;
    World& GetWorld() const;

    bool Enabled() const { return flags_ & kEnabledFlag; }
    // Both at once, for tick loops.
    bool IsLiveAndEnabled() const {
        return (flags_ & (kLiveFlag | kEnabledFlag)) == (kLiveFlag | kEnabledFlag);
    }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and created.
    bool IsActiveAndEnabled() const { return activeAndEnabled_; }
    bool Started() const { return started_; }

    template <class T>
    T* GetComponent() const;

    enum HookBits : std::uint8_t {
        kFrameHook = 1,
        kPhysicsStepHook = 2,
        kAfterFrameHook = 4,
        kOverlayHook = 8,
    };
    // The per-frame handlers that type T provides itself or through a class
    // between it and Component. An override the check cannot see (not
    // public) counts as present, so a handler is never skipped by mistake.
    template <class T>
    static constexpr std::uint8_t HookMaskOf() {
        using Hook = void (Component::*)();
        std::uint8_t m = 0;
        if (!requires { requires std::is_same_v<decltype(&T::OnFrame), Hook>; }) m |= kFrameHook;
        if (!requires { requires std::is_same_v<decltype(&T::OnPhysicsStep), Hook>; })
            m |= kPhysicsStepHook;
        if (!requires { requires std::is_same_v<decltype(&T::OnAfterFrame), Hook>; })
            m |= kAfterFrameHook;
        if (!requires { requires std::is_same_v<decltype(&T::OnOverlay), Hook>; })
            m |= kOverlayHook;
        return m;
    }
    std::uint8_t Hooks() const { return hooks_; }

    // Timed routines run on the world's scheduler and stop when this
    // component is disabled or destroyed. The routine runs at once up to its
    // first wait. Only an active and enabled component runs routines: called
    // before that (from OnCreate, on a disabled component or an inactive
    // object) the routine is dropped with an error in the log and 0 returned;
    // start routines from OnEnabled or OnStart instead. Otherwise returns an
    // id for StopRoutine.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Delayed calls of a registered operation without arguments, by name.
    // Unknown names log an error and schedule nothing.
    void CallLater(std::string_view operation, float delaySeconds);
    void CallRepeating(std::string_view operation, float delaySeconds, float repeatSeconds);
    void CancelCall(std::string_view operation);
    void CancelAllCalls();
    bool IsCallPending(std::string_view operation) const;
    bool IsAnyCallPending() const;

protected:
    virtual void OnCreate() {}
    virtual void OnEnabled() {}
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnAfterFrame() {}
    virtual void OnOverlay() {}
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}
    // Another collider entered a trigger volume on this object, or this
    // object's collider entered one.
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    // The same pair stopped overlapping while both stayed in the world; a
    // collider disabled or destroyed leaves its contacts without this call.
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    // The animation controller of this object produced root motion.
    virtual void OnRootMotion() {}

private:
    friend class SceneObject;
    friend class World;
    friend class SceneLoader;
    friend class RoutineScheduler;
    friend class DelayedCalls;
    friend void DeliverTriggerEnter(Component& c, Collider& other);
    friend void DeliverTriggerExit(Component& c, Collider& other);
    friend void DeliverRootMotion(Component& c);

    SceneObject* owner_ = nullptr;
    void SetEnabledFlag(bool enabled) {
        flags_ = enabled ? (flags_ | kEnabledFlag) : (flags_ & ~kEnabledFlag);
    }
    void SetActiveAndEnabled(bool on) {
        activeAndEnabled_ = on;
        UpdateTickFlag();
    }
    void MarkStarted() {
        started_ = true;
        UpdateTickFlag();
    }
    void UpdateTickFlag() {
        flags_ = activeAndEnabled_ && started_ ? (flags_ | kTickFlag) : (flags_ & ~kTickFlag);
    }
    bool Ticks() const { return (flags_ & (kLiveFlag | kTickFlag)) == (kLiveFlag | kTickFlag); }
    bool created_ = false;
    bool activeAndEnabled_ = false;
    bool started_ = false;
    bool destroyedHandled_ = false;
    std::uint8_t hooks_ = 0xFF;
    // Routines this component owns that have not ended; lets the common case
    // (none) skip the scheduler's search on disable.
    std::uint32_t routineCount_ = 0;
    // Delayed calls aimed at this component still in the world's list.
    std::uint32_t callCount_ = 0;
};

}  // namespace fps
