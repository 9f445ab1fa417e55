/*
 * Connects a component to its owner and its world. Most calls are forwarded: identity questions go
 * to the owning scene object, while routines and delayed calls go to the world, which runs them.
 * What is decided here is whether a request is valid at all, and a refused one is logged and
 * dropped.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace fps {

Component::Component() = default;
Component::~Component() = default;

// Needs an owner, as do Name and GetWorld; owner_ is null until the component is attached.
Transform& Component::GetTransform() const {
    return owner_->GetTransform();
}
const std::string& Component::Name() const {
    return owner_->Name();
}
World& Component::GetWorld() const {
    return owner_->GetWorld();
}

void Component::SetEnabled(bool enabled) {
    // Setting the same state again must not reach the world as a change.
    if (Enabled() == enabled) return;
    SetEnabledFlag(enabled);
    // The flag is already updated when the world is told. Without an owner, or when not live, just
    // the flag changes.
    if (owner_ && IsLive()) owner_->GetWorld().ComponentEnabledChanged(*this);
}

RoutineId Component::StartRoutine(Routine routine) {
    if (!IsLive() || !activeAndEnabled_) {
        Log::Error("routine of " + (Type() ? Type()->name : std::string("a component")) + " on '" +
                   (owner_ ? Name() : std::string()) +
                   "' dropped: the component is not active and enabled (start routines from "
                   "OnEnabled or OnStart)");
        return 0;
    }
    return GetWorld().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    GetWorld().StopRoutine(id);
}
void Component::StopAllRoutines() {
    GetWorld().StopRoutinesOf(*this);
}

void Component::CallLater(std::string_view operation, float delaySeconds) {
    // A repeat that is not above zero marks a call that runs once.
    CallRepeating(operation, delaySeconds, -1);
}

void Component::CallRepeating(std::string_view operation, float delaySeconds, float repeatSeconds) {
    const OperationInfo* op = Type() ? Type()->FindOperation(operation) : nullptr;
    // The name is resolved now and the operation kept; arguments are ruled out because the call is
    // later made with an empty Value.
    if (!op || op->argKind != ValueKind::None) {
        Log::Error("delayed call: " + (Type() ? Type()->name : std::string("component")) +
                   " has no operation '" + std::string(operation) + "' without arguments");
        return;
    }
    GetWorld().CallLater(*this, *op, delaySeconds, repeatSeconds);
}

void Component::CancelCall(std::string_view operation) {
    GetWorld().CancelCalls(*this, operation);
}
void Component::CancelAllCalls() {
    // The empty name stands for every operation of this component.
    GetWorld().CancelCalls(*this, {});
}
bool Component::IsCallPending(std::string_view operation) const {
    return GetWorld().HasPendingCall(*this, operation);
}
bool Component::IsAnyCallPending() const {
    return GetWorld().HasPendingCall(*this, {});
}

// The Deliver functions are friends because the handlers are protected. They skip a component that
// is no longer live, but a disabled one still gets the call.
void DeliverTriggerEnter(Component& c, Collider& other) {
    if (c.IsLive()) c.OnTriggerEnter(other);
}
void DeliverTriggerExit(Component& c, Collider& other) {
    if (c.IsLive()) c.OnTriggerExit(other);
}
void DeliverRootMotion(Component& c) {
    if (c.IsLive()) c.OnRootMotion();
}

}  // namespace fps
