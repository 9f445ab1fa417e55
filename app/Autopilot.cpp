#include "app/Autopilot.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/nav/Navigation.h"
#include "fpskit/player/kx_FirstPersonController.h"
#include "game/missions/ui/TargetPointer.h"

namespace {
// Corners closer than this (across the floor) count as reached.
constexpr float kCornerReach = 0.3f;
// Targets up to this far above or below a floor point still count as on it.
constexpr float kSampleDistance = 4.0f;
// Close enough to the last point: stop pressing forward.
constexpr float kArrive = 0.15f;

fps::Vector3 Flat(fps::Vector3 v) {
    return {v.x, 0, v.z};
}
}  // namespace

void Autopilot::Reflect(fps::TypeBuilder<Autopilot>& b) {
    b.Field("turnSpeed", &Autopilot::turnSpeed)
        .Field("walkAngle", &Autopilot::walkAngle)
        .Field("repathInterval", &Autopilot::repathInterval);
}

void Autopilot::OnStart() {
    controller_.Reset(GetComponent<kx_FirstPersonController>());
    pointer_.Reset(GetWorld().FindObjectOfType<TargetPointer>(true));
    lastPosition_ = GetTransform().Position();
}

bool Autopilot::Repath(fps::Vector3 from, fps::Vector3 to) {
    fps::NavMeshHit hit;
    fps::Vector3 goal = to;
    if (fps::Navigation::SamplePosition(to, kSampleDistance, hit)) goal = hit.position;
    path_.corners.clear();
    fps::NavPathStatus status = fps::Navigation::CalculatePath(from, goal, path_);
    corner_ = 1;
    pathGoal_ = to;
    return status != fps::NavPathStatus::Invalid && path_.corners.size() >= 2;
}

void Autopilot::HoldForward(bool hold) {
    if (hold == forwardHeld_) return;
    forwardHeld_ = hold;
    fps::ScriptedInput& keys = GetWorld().System<fps::Input>().Scripted();
    if (hold)
        keys.PressKey(fps::KeyCode::W);
    else
        keys.ReleaseKey(fps::KeyCode::W);
}

void Autopilot::OnFrame() {
    fps::Transform& body = GetTransform();
    const fps::Vector3 position = body.Position();
    walked_ += Flat(position - lastPosition_).Magnitude();
    lastPosition_ = position;
    kx_FirstPersonController* controller = controller_.Get();
    const float dt = GetWorld().Clock().DeltaTime();
    if (!controller || dt <= 0) return;

    fps::Transform* target = pointer_ ? pointer_->Target() : nullptr;
    if (!target) {
        HoldForward(false);
        return;
    }
    const double now = GetWorld().Clock().Time();
    const bool changed =
        target != target_.Get() || fps::Vector3::Distance(target->Position(), pathGoal_) > 0.5f;
    if (changed || now - lastRepath_ >= repathInterval) {
        target_.Reset(target);
        lastRepath_ = now;
        if (!Repath(position, target->Position())) path_.corners.clear();
    }
    while (corner_ < path_.corners.size() &&
           Flat(path_.corners[corner_] - position).Magnitude() < kCornerReach)
        ++corner_;
    // Past the last corner, walk the last stretch to the target itself.
    const fps::Vector3 aim =
        corner_ < path_.corners.size() ? path_.corners[corner_] : target->Position();
    const fps::Vector3 toAim = Flat(aim - position);
    const float distance = toAim.Magnitude();
    if (distance <= kArrive) {
        HoldForward(false);
        return;
    }
    const float desiredYaw = std::atan2(toAim.x, toAim.z) * fps::kRad2Deg;
    const float delta = fps::mathf::DeltaAngle(body.EulerAngles().y, desiredYaw);
    const float turn = fps::mathf::Clamp(delta, -turnSpeed * dt, turnSpeed * dt);
    // The look turns by sensitivity × "Mouse X", which is 0.1 per pixel.
    const float sensitivity = controller->mouseLook.CurrentSensitivity;
    if (std::fabs(turn) > 1e-4f && sensitivity > 0)
        GetWorld().System<fps::Input>().Scripted().MoveMouse(
            {turn / (sensitivity * fps::Input::kMouseSensitivity), 0});
    HoldForward(std::fabs(delta - turn) <= walkAngle);
}
