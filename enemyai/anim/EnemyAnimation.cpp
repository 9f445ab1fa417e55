/*
 * Ties an enemy's navigation, animation clips and aim together. OnFrame turns the agent's desired
 * velocity and the controller's target into animator values and angularSpeed. OnRootMotion hands
 * the clip's movement back to the agent as velocity and turns the body, using angularSpeed to work
 * out how far it may still turn. OnAfterFrame then bends the spine toward the target and measures
 * currentAimAngleGap, which AttackAction checks before firing. OnCreate finds the bones and rest
 * rotations these steps rely on.
 */
#include "enemyai/anim/EnemyAnimation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "enemyai/controller/AiStats.h"
#include "enemyai/controller/StateController.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/RigidBody.h"

void EnemyAnimation::Reflect(fps::TypeBuilder<EnemyAnimation>& b) {
    b.Field("turnSpeed", &EnemyAnimation::turnSpeed)
        .Field("barrelAxis", &EnemyAnimation::barrelAxis)
        .Operation("ActivatePendingAim", &EnemyAnimation::ActivatePendingAim)
        .Operation("AbortPendingAim", &EnemyAnimation::AbortPendingAim);
}

// Gives degrees, and 0 when either vector has almost no length. The clamp is needed because
// rounding can push the cosine just past 1, where acos gives NaN.
float EnemyAnimation::AngleBetween(fps::Vector3 a, fps::Vector3 b) {
    float lengths = a.Magnitude() * b.Magnitude();
    if (lengths < 1e-15f) return 0;
    float c = std::clamp(fps::Vector3::Dot(a, b) / lengths, -1.0f, 1.0f);
    return std::acos(c) * 57.29578f;
}

// The sign comes from the side of the axis the cross product falls on: from forward (0,0,1) to
// right (1,0,0) about up gives +90, and the reverse gives -90.
float EnemyAnimation::SignedAngle(fps::Vector3 a, fps::Vector3 b, fps::Vector3 axis) {
    float angle = AngleBetween(a, b);
    return fps::Vector3::Dot(axis, fps::Vector3::Cross(a, b)) < 0 ? -angle : angle;
}

fps::Vector3 EnemyAnimation::BarrelDirection() const {
    const fps::Transform* m = gunMuzzle.Get();
    return m ? m->TransformDirection(barrelAxis) : GetTransform().Forward();
}

void EnemyAnimation::AbortPendingAim() {
    pendingAim = false;
    // A running unstuck routine is stopped as well, so that it cannot go on acting on an aim that
    // has been given up.
    if (unstuck_) {
        StopRoutine(unstuck_);
        unstuck_ = 0;
    }
    if (StateController* c = controller.Get()) c->SetAiming(false);
}

void EnemyAnimation::OnCreate() {
    controller.Reset(GetComponent<StateController>());
    nav.Reset(GetComponent<fps::NavAgent>());
    anim.Reset(GetComponent<fps::Animator>());
    // The agent must not turn the body itself, since NavAnimSetup and OnRootMotion set its
    // rotation.
    if (fps::NavAgent* n = nav.Get()) n->SetUpdateRotation(false);
    fps::Animator* a = anim.Get();
    if (a) {
        a->rootMotionHandler.Reset(this);
        hips.Reset(a->GetBoneTransform(fps::HumanBone::Hips));
        spine.Reset(a->GetBoneTransform(fps::HumanBone::Spine));
        leftUpperArm_.Reset(a->GetBoneTransform(fps::HumanBone::LeftUpperArm));
    }
    fps::Transform* root = hips ? hips->Parent() : nullptr;
    // Some rigs have a bone between hips and spine. Aim needs the spine's direct parent, so that
    // bone takes the place of the hips and the hips become the root; root has to be read before
    // hips is replaced.
    if (hips && spine && spine->Parent() != hips.Get()) {
        root = hips.Get();
        hips.Reset(spine->Parent());
    }
    // A missing root, or one that is the enemy's own transform, adds no offset to the aim.
    initialRootRotation =
        (!root || root == &GetTransform()) ? fps::Vector3{} : root->LocalEulerAngles();
    if (hips) initialHipsRotation = hips->LocalEulerAngles();
    if (spine) initialSpineRotation = spine->LocalEulerAngles();
    if (hips) lastRotation = hips->Rotation();
    if (a) {
        a->SetTrigger("ChangeWeapon");
        StateController* c = controller.Get();
        int weapon = c && c->classStats ? static_cast<int>(c->classStats->weaponType) : 0;
        a->SetInteger("Weapon", weapon);
        // Takes the first object in the right hand that has a child named muzzle. Without one,
        // BarrelDirection falls back to the body's forward.
        if (fps::Transform* hand = a->GetBoneTransform(fps::HumanBone::RightHand))
            for (fps::Transform* child : hand->Children())
                if (fps::Transform* m = child->Find("muzzle")) {
                    gunMuzzle.Reset(m);
                    break;
                }
    }
    std::vector<fps::RigidBody*> bodies;
    Owner().GetComponentsInChildren<fps::RigidBody>(bodies, true);
    // Kinematic bodies follow the animated pose and are not moved by forces.
    for (fps::RigidBody* body : bodies)
        body->SetKinematic(true);
}

fps::Routine EnemyAnimation::Unstuck(StateController& c) {
    co_await c.UnstuckAim(1);
    // Back to 0 means no routine is running, which lets Aim start another.
    unstuck_ = 0;
}

void EnemyAnimation::OnFrame() {
    NavAnimSetup();
}

void EnemyAnimation::NavAnimSetup() {
    StateController* c = controller.Get();
    fps::NavAgent* n = nav.Get();
    if (!c || !n) return;
    fps::Transform& t = GetTransform();
    fps::Vector3 v = n->DesiredVelocity();
    // Turns are measured in the ground plane, as d is: a body tipped toward a
    // raised target (turning to it in cover) would otherwise never come
    // within the dead zone and would rock about its facing forever.
    fps::Vector3 f = t.Forward();
    f.y = 0;
    float speed = 0;
    // Takes the part of the desired velocity that lies along the facing: (3,0,4) with the body
    // facing (0,0,1) gives 4. A facing with no ground part leaves 0 and avoids dividing by zero.
    if (f.SqrMagnitude() >= std::numeric_limits<float>::min())
        speed = std::fabs(fps::Vector3::Dot(v, f) / f.Magnitude());
    float angle = 0;
    const fps::Vector3 up = t.Up();
    if (c->focusSight) {
        fps::Vector3 d = c->personalTarget - t.Position();
        d.y = 0;
        angle = SignedAngle(f, d, up);
        if (c->Strafing()) {
            float k = std::min(1.0f, turnSpeed * static_cast<float>(GetWorld().Clock().Time()));
            fps::Quaternion look = fps::Quaternion::LookRotation(d.Normalized());
            fps::Quaternion from = t.Rotation();
            // A quaternion and its negative are the same rotation; flipping the sign makes the
            // blend take the short way round. Blending by component loses unit length, hence the
            // normalizing below.
            if (fps::Quaternion::Dot(from, look) < 0) look = {-look.x, -look.y, -look.z, -look.w};
            fps::Quaternion q{from.x + (look.x - from.x) * k, from.y + (look.y - from.y) * k,
                              from.z + (look.z - from.z) * k, from.w + (look.w - from.w) * k};
            t.SetRotation(q.Normalized());
        }
    } else if (v.SqrMagnitude() >= 1e-10f) {
        angle = SignedAngle(f, v, up);
    }
    float deadzone = c->generalStats ? c->generalStats->angleDeadzone : 5;
    // Inside the dead zone the turn counts as done: with a zone of 5, an angle of 3 becomes 0, and
    // so does angularSpeed. This is also the point where a pending aim becomes a real one, so an
    // enemy starts aiming only once it faces its target.
    if (!c->Strafing() && std::fabs(angle) < deadzone) {
        fps::Vector3 flat{v.x, 0, v.z};
        if (flat.SqrMagnitude() > 1e-10f) t.SetRotation(fps::Quaternion::LookRotation(flat));
        angle = 0;
        if (pendingAim && c->focusSight) {
            c->SetAiming(true);
            pendingAim = false;
        }
    }
    fps::Vector3 flat{v.x, 0, v.z};
    fps::Vector3 dir = flat.Magnitude() < 1e-5f ? fps::Vector3{} : flat.Normalized();
    // In the body's own axes, x is movement to the side and z movement ahead, which Setup passes
    // on as H and V.
    Setup(speed, angle, t.InverseTransformDirection(dir));
}

void EnemyAnimation::Setup(float speed, float angle, fps::Vector3 strafeDirection) {
    StateController* c = controller.Get();
    const GeneralStats* g = c ? c->generalStats.Get() : nullptr;
    float response = g ? g->angleResponseTime : 0.2f;
    // The rate, in radians per second, that would finish the turn within the response time: 90
    // degrees over 0.2 s is about 7.85. It is set before the animator check because
    // FocusMoveAction reads it too.
    angularSpeed = angle * fps::kPi / 180.0f / response;
    fps::Animator* a = anim.Get();
    if (!a) return;
    float dt = GetWorld().Clock().DeltaTime();
    float speedDamp = g ? g->speedDampTime : 0.4f;
    float angularDamp = g ? g->angularSpeedDampTime : 0.2f;
    a->SetFloat("Speed", speed, speedDamp, dt);
    a->SetFloat("AngularSpeed", angularSpeed, angularDamp, dt);
    a->SetFloat("H", strafeDirection.x, speedDamp, dt);
    a->SetFloat("V", strafeDirection.z, speedDamp, dt);
}

void EnemyAnimation::OnRootMotion() {
    fps::Animator* a = anim.Get();
    fps::NavAgent* n = nav.Get();
    if (!a || !n) return;
    const fps::GameClock& clock = GetWorld().Clock();
    float dt = clock.DeltaTime();
    // A paused or zero-length frame is skipped, as the division by dt would fail.
    if (clock.TimeScale() > 0 && dt > 0) n->SetVelocity(a->deltaPosition / dt);
    StateController* c = controller.Get();
    // While strafing, NavAnimSetup has already set the rotation.
    if (c && c->Strafing()) return;
    fps::Quaternion rotation = a->rootRotation;
    // The response time and its fallback must match those in Setup, or the angle recovered from
    // angularSpeed comes out wrong: 7.85 times 0.2 gives back 90 degrees.
    const float response = c && c->generalStats ? c->generalStats->angleResponseTime : 0.2f;
    // Degrees still to turn, signed as a turn to the right; 0 once facing.
    const float left = angularSpeed * response * fps::kRad2Deg;
    if (angularSpeed != 0 &&
        fps::Quaternion::Angle(a->deltaRotation, fps::Quaternion::Identity()) < 0.01f) {
        // Clips that move without turning (walking, running) would carry the
        // body straight on past a bend of its path: there it turns at the
        // rate the angular speed asks for, never past the angle left to turn.
        float yaw = angularSpeed * fps::kRad2Deg * dt;
        // At 7.85 radians per second, a 0.02 s frame turns 9 degrees; a frame longer than the
        // response time would overshoot and is cut to the angle left.
        if (std::fabs(yaw) > std::fabs(left)) yaw = left;
        rotation = fps::Quaternion::AngleAxis(yaw, fps::Vector3::Up()) * rotation;
    } else {
        // A turning clip goes on turning while it fades out: the body turns
        // no further than the angle left, or it rocks about its facing.
        fps::Vector3 from = GetTransform().Forward();
        fps::Vector3 to = rotation * fps::Vector3::Forward();
        from.y = to.y = 0;
        const float turned = SignedAngle(from, to, fps::Vector3::Up());
        // The range runs from 0 to the angle left, on either side. With 10 left and a clip that
        // turned 15, 10 are kept and 5 are turned back; with 0 left the whole turn is undone.
        const float kept = std::clamp(turned, std::min(0.0f, left), std::max(0.0f, left));
        if (kept != turned)
            rotation = fps::Quaternion::AngleAxis(kept - turned, fps::Vector3::Up()) * rotation;
    }
    // The root of a standing body stays upright.
    fps::Vector3 facing = rotation * fps::Vector3::Forward();
    facing.y = 0;
    // A nearly vertical facing has no heading to level to, so the rotation is then kept as it is.
    if (facing.SqrMagnitude() > 1e-8f) rotation = fps::Quaternion::LookRotation(facing);
    GetTransform().SetRotation(rotation);
}

void EnemyAnimation::OnAfterFrame() {
    Aim();
}

void EnemyAnimation::Aim() {
    StateController* c = controller.Get();
    fps::Transform* sp = spine.Get();
    fps::Transform* hp = hips.Get();
    if (!c || !sp || !hp) return;
    const ClassStats* stats = c->classStats.Get();
    fps::Vector3 aimOffset = stats ? stats->aimOffset : fps::Vector3{};
    float dt = GetWorld().Clock().DeltaTime();
    fps::Vector3 pt = c->personalTarget;
    if (c->Aiming() && !IsNoTarget(pt)) {
        // Looks from the spine to the target, then adds the rig's rest rotations and the weapon's
        // offset; the spine's own rest rotation follows when it is applied.
        fps::Quaternion aim = fps::Quaternion::LookRotation(pt - sp->Position()) *
                              fps::Quaternion::Euler(initialRootRotation) *
                              fps::Quaternion::Euler(initialHipsRotation) *
                              fps::Quaternion::Euler(aimOffset);
        fps::Quaternion d =
            fps::Quaternion::Slerp(lastRotation, aim, std::clamp(timeCountAim, 0.0f, 1.0f));
        float a = fps::Quaternion::Angle(hp->Rotation(), d);
        // The spine may twist up to 60 degrees from the hips. Past that it holds the last good
        // rotation and the blend restarts from 0.
        if (a > 60) {
            sp->SetRotation(lastRotation * fps::Quaternion::Euler(initialSpineRotation));
            bool wasZero = timeCountAim == 0;
            timeCountAim = 0;
            // At a blend of 0, d is lastRotation itself, so the held pose is being compared with
            // the hips. A hold at 65 degrees just waits; one still above 70 when the blend was
            // already at 0 starts the unstuck routine, one at a time.
            if (wasZero && a > 70 && unstuck_ == 0) unstuck_ = StartRoutine(Unstuck(*c));
        } else {
            sp->SetRotation(d * fps::Quaternion::Euler(initialSpineRotation));
            timeCountAim += dt;
            lastRotation = d;
        }
        // Measured after the spine has turned, because that moves the muzzle.
        if (fps::Transform* m = gunMuzzle.Get())
            currentAimAngleGap = AngleBetween(pt - m->Position(), BarrelDirection());
        timeCountGuard = 0;
        if (fps::Transform* arm = leftUpperArm_.Get())
            arm->SetLocalEulerAngles(arm->LocalEulerAngles() +
                                     (stats ? stats->leftArmAim : fps::Vector3{}));
    } else {
        // Follows the hips while not aiming, so that a later hold does not fall back to an old
        // pose.
        lastRotation = hp->Rotation();
        // Fades the aim offset out over one second after aiming ends: in full at 0, about three
        // quarters at 0.25 s, and gone from 1 s on.
        fps::Quaternion fade =
            fps::Quaternion::Slerp(fps::Quaternion::Euler(aimOffset), fps::Quaternion::Identity(),
                                   std::clamp(timeCountGuard, 0.0f, 1.0f));
        sp->SetRotation(sp->Rotation() * fade);
        timeCountGuard += dt;
        if (fps::Transform* arm = leftUpperArm_.Get())
            arm->SetLocalEulerAngles(arm->LocalEulerAngles() +
                                     (stats ? stats->leftArmGuard : fps::Vector3{}));
    }
}
