#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace fps {
class Animator;
class NavAgent;
class Transform;
}  // namespace fps
class StateController;

// Couples the enemy's navigation agent with its animation controller: feeds
// the locomotion parameters, turns the body to its focus, moves the agent by
// root motion, and after the pose is written twists the spine to aim.
class EnemyAnimation : public fps::Component {
    FPS_TYPE(EnemyAnimation, fps::Component)
public:
    fps::Ref<fps::Animator> anim;
    float currentAimAngleGap = 0;
    fps::Ref<fps::Transform> gunMuzzle;
    float angularSpeed = 0;
    fps::Ref<StateController> controller;
    fps::Ref<fps::NavAgent> nav;
    bool pendingAim = false;
    fps::Ref<fps::Transform> hips;
    fps::Ref<fps::Transform> spine;
    fps::Vector3 initialRootRotation;
    fps::Vector3 initialHipsRotation;
    fps::Vector3 initialSpineRotation;
    fps::Quaternion lastRotation;
    float timeCountAim = 0;
    float timeCountGuard = 0;
    float turnSpeed = 25;
    // The barrel's direction in the muzzle's own axes.
    fps::Vector3 barrelAxis{-1, 0, 0};

    fps::Vector3 BarrelDirection() const;

    void ActivatePendingAim() { pendingAim = true; }
    // Cancels the request, the aim, and an unstuck pause that would set it again.
    void AbortPendingAim();
    void Setup(float speed, float angle, fps::Vector3 strafeDirection);
    void NavAnimSetup();
    // The spine's aim or guard pose, once the animation has posed the skeleton.
    void Aim();

    // Signed angle in degrees from `a` to `b` about `axis`.
    static float SignedAngle(fps::Vector3 a, fps::Vector3 b, fps::Vector3 axis);
    // Unsigned angle with the tiny-length rule of the AI (0 below 1e-15).
    static float AngleBetween(fps::Vector3 a, fps::Vector3 b);

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnAfterFrame() override;
    void OnRootMotion() override;

private:
    fps::Routine Unstuck(StateController& c);
    fps::Ref<fps::Transform> leftUpperArm_;
    fps::RoutineId unstuck_ = 0;
};
