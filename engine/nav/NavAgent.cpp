/*
 * Keeps an agent's parameters and state and passes its requests to the NavSystem it joins when
 * enabled and leaves when disabled. The numeric parameter setters here clamp their value and mark
 * the parameters dirty, so nothing reaches the crowd during the call. Destination, reset and warp
 * calls go straight to the system, and the path queries ask it for the target state on each call,
 * so their answers can change between frames.
 */
#include "engine/nav/NavAgent.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavSystem.h"

namespace fps {

void NavAgent::Reflect(TypeBuilder<NavAgent>& b) {
    b.Field("speed", &NavAgent::speed_)
        .Field("acceleration", &NavAgent::acceleration_)
        .Field("angularSpeed", &NavAgent::angularSpeed_)
        .Field("stoppingDistance", &NavAgent::stoppingDistance_)
        .Field("radius", &NavAgent::radius_)
        .Field("height", &NavAgent::height_)
        .Field("updatePosition", &NavAgent::updatePosition_)
        .Field("updateRotation", &NavAgent::updateRotation_)
        .Operation("ResetPath", &NavAgent::ResetPath)
        .Validate([](NavAgent& a, LoadContext& ctx) {
            const std::pair<const char*, float> noneNegative[] = {
                {"speed", a.speed_},
                {"acceleration", a.acceleration_},
                {"angularSpeed", a.angularSpeed_},
                {"stoppingDistance", a.stoppingDistance_}};
            // Content is refused where the setters clamp: speed -1 in content fails at "speed",
            // while SetSpeed(-1) stores 0.
            for (const auto& [name, value] : noneNegative)
                if (value < 0) return ctx.FailAt(name, "cannot be negative");
            if (a.radius_ < 0.01f)
                return ctx.FailAt("radius", "an agent's radius is at least 0.01");
            if (a.height_ < 0.01f)
                return ctx.FailAt("height", "an agent's height is at least 0.01");
            return true;
        });
}

NavAgent::~NavAgent() {
    // Covers an agent destroyed while still joined.
    system_.Leave(*this, &NavSystem::RemoveAgent);
}

void NavAgent::OnEnabled() {
    system_.Join(*this, &NavSystem::AddAgent);
}

void NavAgent::OnDisabled() {
    system_.Leave(*this, &NavSystem::RemoveAgent);
}

void NavAgent::Changed() {
    paramsDirty_ = true;
}

void NavAgent::SetSpeed(float speed) {
    speed_ = std::max(0.0f, speed);
    Changed();
}

void NavAgent::SetAcceleration(float a) {
    acceleration_ = std::max(0.0f, a);
    Changed();
}

void NavAgent::SetStoppingDistance(float d) {
    stoppingDistance_ = std::max(0.0f, d);
    // An arrival judged by the old distance no longer holds.
    arrived_ = false;
    Changed();
}

void NavAgent::SetRadius(float r) {
    radius_ = std::max(0.01f, r);
    Changed();
}

void NavAgent::SetHeight(float h) {
    height_ = std::max(0.01f, h);
    Changed();
}

bool NavAgent::SetDestination(Vector3 target) {
    if (!system_) {
        Log::Warning("SetDestination on '" + Name() +
                     "': the navigation agent is not enabled on an active object");
        return false;
    }
    return system_->RequestDestination(*this, target);
}

void NavAgent::ResetPath() {
    if (system_) system_->ResetPath(*this);
    // Also drops a request still waiting for a mesh; otherwise PathPending would stay true.
    wantsDestination_ = false;
}

void NavAgent::SetStopped(bool stopped) {
    if (stopped == stopped_) return;
    stopped_ = stopped;
    Changed();
}

bool NavAgent::PathPending() const {
    if (wantsDestination_) return true;
    // Without a system the state is -1, outside 3 to 5, so nothing is pending.
    int s = system_ ? system_->TargetState(*this) : -1;
    // Requesting, waiting for the queue, waiting for the path.
    return s >= 3 && s <= 5;
}

bool NavAgent::HasPath() const {
    // 2 is the valid target state of Detour's crowd.
    return system_ && system_->TargetState(*this) == 2;
}

NavPathStatus NavAgent::PathStatus() const {
    if (!HasPath()) return NavPathStatus::Invalid;
    return system_->PartialPath(*this) ? NavPathStatus::Partial : NavPathStatus::Complete;
}

float NavAgent::RemainingDistance() const {
    // Pending is tested first, so a waiting agent does not read as 0 metres away and pass for
    // arrived.
    if (PathPending()) return std::numeric_limits<float>::infinity();
    if (!HasPath()) return 0;
    return system_->ExactRemaining(*this);
}

void NavAgent::SetVelocity(Vector3 v) {
    drivenVelocity_ = v;
    // A flag of its own, because a zero velocity is also a valid drive.
    driven_ = true;
}

void NavAgent::SetNextPosition(Vector3 p) {
    if (system_) system_->MoveAgentTo(*this, p);
}

bool NavAgent::Warp(Vector3 p) {
    return system_ && system_->Warp(*this, p);
}

}  // namespace fps
