#include "app/Autopilot.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/CharacterMover.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "game/missions/ui/TargetPointer.h"

namespace {
// Corners closer than this (across the floor) count as reached.
constexpr float kCornerReach = 0.3f;
// Targets up to this far above or below a floor point still count as on it.
constexpr float kSampleDistance = 4.0f;

fps::Vector3 Flat(fps::Vector3 v) {
    return {v.x, 0, v.z};
}
}  // namespace

void Autopilot::Reflect(fps::TypeBuilder<Autopilot>& b) {
    b.Field("walkSpeed", &Autopilot::walkSpeed)
        .Field("turnSpeed", &Autopilot::turnSpeed)
        .Field("walkAngle", &Autopilot::walkAngle)
        .Field("repathInterval", &Autopilot::repathInterval)
        .Field("gravity", &Autopilot::gravity);
}

void Autopilot::OnStart() {
    player_.Reset(GetComponent<kx_PlayerReferences>());
    if (kx_PlayerReferences* p = player_.Get()) mover_ = p->characterController;
    if (!mover_) mover_.Reset(GetComponent<fps::CharacterMover>());
    pointer_.Reset(GetWorld().FindObjectOfType<TargetPointer>(true));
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

void Autopilot::OnFrame() {
    fps::CharacterMover* mover = mover_.Get();
    if (!mover) return;
    const float dt = GetWorld().Clock().DeltaTime();
    if (dt <= 0) return;
    fps::Transform& body = GetTransform();
    fps::Vector3 position = body.Position();

    fps::Vector3 step{};
    fps::Transform* target = pointer_ ? pointer_->Target() : nullptr;
    if (target) {
        const double now = GetWorld().Clock().Time();
        bool changed =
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
        fps::Vector3 aim =
            corner_ < path_.corners.size() ? path_.corners[corner_] : target->Position();
        fps::Vector3 toAim = Flat(aim - position);
        float distance = toAim.Magnitude();
        if (distance > 0.05f) {
            float desiredYaw = std::atan2(toAim.x, toAim.z) * fps::kRad2Deg;
            float yaw = body.EulerAngles().y;
            float delta = fps::mathf::DeltaAngle(yaw, desiredYaw);
            float turn = fps::mathf::Clamp(delta, -turnSpeed * dt, turnSpeed * dt);
            body.SetRotation(fps::Quaternion::Euler(0, yaw + turn, 0));
            if (std::fabs(delta - turn) <= walkAngle) {
                float speed = std::fmin(walkSpeed, distance / dt);
                step = body.Forward() * (speed * dt);
            }
        }
    }
    verticalSpeed_ = mover->IsGrounded() ? -1.0f : verticalSpeed_ + gravity * dt;
    step.y = verticalSpeed_ * dt;
    fps::Vector3 before = body.Position();
    mover->Move(step);
    walked_ += Flat(body.Position() - before).Magnitude();
}
