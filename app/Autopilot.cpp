#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "app/AutopilotHands.h"
#include "enemyai/health/EnemyHealth.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/core/kx_GameDataSettings.h"
#include "fpskit/player/kx_FirstPersonController.h"
#include "fpskit/weapon/kx_Gun.h"
#include "game/bullets/BulletTarget.h"
#include "game/level/LevelTrigger.h"
#include "game/missions/ui/TargetPointer.h"

namespace {
// Corners closer than this (across the floor) count as reached.
constexpr float kCornerReach = 0.3f;
// Targets up to this far above or below a floor point still count as on it.
constexpr float kSampleDistance = 4.0f;
// Close enough to the last point: stop pressing forward.
constexpr float kArrive = 0.15f;

// Of the angle a target spans, the part the aim must be within to fire.
constexpr float kAimShare = 0.6f;
// The share of the aim error a look drag takes back each frame.
constexpr float kTouchAimGain = 0.5f;
// Seconds before an unanswered reload press is pressed again.
constexpr double kReloadRepress = 1.0;

fps::Vector3 Flat(fps::Vector3 v) {
    return {v.x, 0, v.z};
}

float Yaw(fps::Vector3 direction) {
    return std::atan2(direction.x, direction.z) * fps::kRad2Deg;
}

float PitchUp(fps::Vector3 direction) {
    return std::asin(std::clamp(direction.y, -1.0f, 1.0f)) * fps::kRad2Deg;
}

// Where to shoot a target: the middle of its solid shape, and how far that
// shape reaches round it at the least.
fps::Vector3 AimPoint(const fps::Transform& target, std::vector<fps::Collider*>& colliders,
                      float& radius) {
    colliders.clear();
    target.Owner().GetComponents(colliders);
    for (const fps::Collider* c : colliders) {
        if (c->IsTrigger()) continue;
        const fps::Bounds b = c->WorldBounds();
        const fps::Vector3 half = (b.max - b.min) * 0.5f;
        radius = std::min({half.x, half.y, half.z});
        return b.Center();
    }
    radius = 0.25f;
    return target.Position();
}
}  // namespace

void Autopilot::Reflect(fps::TypeBuilder<Autopilot>& b) {
    b.Field("turnSpeed", &Autopilot::turnSpeed)
        .Field("walkAngle", &Autopilot::walkAngle)
        .Field("repathInterval", &Autopilot::repathInterval)
        .Field("engageRange", &Autopilot::engageRange)
        .Field("huntWhenIdle", &Autopilot::huntWhenIdle);
}

void Autopilot::OnStart() {
    hands_.Reset(&AutopilotHands::On(Owner()));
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
    if (AutopilotHands* hands = hands_.Get()) hands->PushStick(hold);
}

void Autopilot::Turn(float yaw, float pitch, float sensitivity, float dt) {
    if (AutopilotHands::Negligible(yaw, pitch)) return;
    if (AutopilotHands* hands = hands_.Get()) hands->Turn(yaw, pitch, sensitivity, dt);
}

void Autopilot::HoldFire(bool hold) {
    AutopilotHands* hands = hands_.Get();
    if (hold == fireHeld_ || !hands) return;
    // Without an on-screen fire button the trigger stays as it was.
    if (hands->Trigger(AutopilotHands::kWalkerFireFinger, hold)) fireHeld_ = hold;
}

void Autopilot::TapReload() {
    AutopilotHands* hands = hands_.Get();
    if (!hands) return;
    if (!AutopilotHands::Touch()) {
        hands->Reload(AutopilotHands::kReloadFinger, true);
        hands->Reload(AutopilotHands::kReloadFinger, false);
        return;
    }
    // The finger lifts at the start of the next frame.
    if (!reloadDown_ && hands->Reload(AutopilotHands::kReloadFinger, true)) reloadDown_ = true;
}

kx_Gun* Autopilot::Gun() {
    kx_Gun* gun = gun_.Get();
    if (!gun || !gun->IsActiveAndEnabled()) {
        gun = Owner().GetComponentInChildren<kx_Gun>();
        gun_.Reset(gun);
    }
    return gun;
}

fps::Transform* Autopilot::Eyes() {
    kx_FirstPersonController* controller = controller_.Get();
    return controller ? controller->headRoot.Get() : nullptr;
}

bool Autopilot::Engage(const fps::Transform& target, fps::Vector3 point, float radius) {
    kx_Gun* gun = Gun();
    fps::Transform* eyes = Eyes();
    kx_FirstPersonController* controller = controller_.Get();
    const float dt = GetWorld().Clock().DeltaTime();
    const fps::Vector3 from = eyes ? eyes->Position() : fps::Vector3{};
    const fps::Vector3 to = point - from;
    const float distance = to.Magnitude();
    const float reach = gun ? std::min(engageRange, static_cast<float>(gun->Range())) : 0.0f;
    if (!gun || !eyes || !controller || dt <= 0 || distance > reach || distance < 1e-3f) {
        CeaseFire();
        return false;
    }
    const auto* layers = kx_GameData::TagsAndLayerSettings();
    const fps::LayerMask mask =
        layers ? layers->LocalPlayerHitableLayers : fps::kDefaultQueryLayers;
    fps::RaycastHit hit;
    if (fps::Physics::Linecast(from, point, hit, mask, fps::QueryTriggers::Ignore)) {
        const fps::Transform* blocker = hit.transform.Get();
        if (blocker && blocker != &target && !blocker->IsChildOf(target)) {
            CeaseFire();
            return false;
        }
    }
    const fps::Vector3 direction = to / distance;
    const fps::Vector3 forward = eyes->Forward();
    const float yaw = fps::mathf::DeltaAngle(Yaw(forward), Yaw(direction));
    const float pitch = PitchUp(direction) - PitchUp(forward);
    const float step = turnSpeed * dt;
    // A drag reaches the look a frame late: turning by all of what is left
    // would overshoot and swing round the target.
    const float gain = AutopilotHands::Touch() ? kTouchAimGain : 1.0f;
    Turn(fps::mathf::Clamp(yaw * gain, -step, step), fps::mathf::Clamp(pitch * gain, -step, step),
         controller->mouseLook.CurrentSensitivity, dt);
    if (gun->bulletsLeft() <= 0) {
        HoldFire(false);
        // The weapon starts its reload a moment after the press, and a second
        // press in that moment starts the wait again: press once, then wait.
        const double now = GetWorld().Clock().Time();
        if (!gun->isReloading && now - lastReloadPress_ >= kReloadRepress) {
            lastReloadPress_ = now;
            TapReload();
        }
        return true;
    }
    const float tolerance = std::atan2(radius, distance) * fps::kRad2Deg * kAimShare;
    const bool onTarget = std::fabs(yaw) <= tolerance && std::fabs(pitch) <= tolerance;
    // Only the automatic fire mode keeps firing while held: the others are tapped.
    const bool tap = gun->WeaponType() != GunType::Machinegun && fireHeld_;
    HoldFire(onTarget && !tap);
    return true;
}

void Autopilot::OnFrame() {
    fps::Transform& body = GetTransform();
    const fps::Vector3 position = body.Position();
    walked_ += Flat(position - lastPosition_).Magnitude();
    lastPosition_ = position;
    if (reloadDown_) {
        if (AutopilotHands* hands = hands_.Get())
            hands->Reload(AutopilotHands::kReloadFinger, false);
        reloadDown_ = false;
    }
    kx_FirstPersonController* controller = controller_.Get();
    const float dt = GetWorld().Clock().DeltaTime();
    if (!controller || dt <= 0) return;
    // While it fights, the gunner has the view, the trigger and the feet.
    if (const AutopilotHands* hands = hands_.Get(); hands && hands->Fighting()) {
        HoldForward(false);
        CeaseFire();
        return;
    }

    fps::Transform* target = pointer_ ? pointer_->Target() : nullptr;
    if (!target) {
        HoldForward(false);
        CeaseFire();
        return;
    }
    // A target with a trigger of its own is walked into (that is what pays
    // for it); one without is shot.
    const fps::SceneObject& owner = target->Owner();
    if (owner.GetComponent<BulletTarget>() && !owner.GetComponent<LevelTrigger>()) {
        float radius = 0;
        const fps::Vector3 point = AimPoint(*target, colliders_, radius);
        if (Engage(*target, point, radius)) {
            HoldForward(false);
            return;
        }
    } else {
        CeaseFire();
    }
    if (huntWhenIdle && target == idleAt_.Get()) {
        if (EnemyHealth* enemy = NearestLivingEnemy(position)) {
            WalkTo(enemy->GetTransform(), position, dt);
            return;
        }
    }
    if (WalkTo(*target, position, dt)) idleAt_.Reset(target);
}

EnemyHealth* Autopilot::NearestLivingEnemy(fps::Vector3 from) {
    EnemyHealth* nearest = nullptr;
    float best = 0;
    for (EnemyHealth* e : enemies_.Active(GetWorld())) {
        if (e->dead) continue;
        const float d = fps::Vector3::Distance(from, e->GetTransform().Position());
        if (nearest && d >= best) continue;
        nearest = e;
        best = d;
    }
    return nearest;
}

bool Autopilot::WalkTo(fps::Transform& target, fps::Vector3 position, float dt) {
    const fps::Transform& body = GetTransform();
    kx_FirstPersonController* controller = controller_.Get();
    const double now = GetWorld().Clock().Time();
    const bool changed =
        &target != target_.Get() || fps::Vector3::Distance(target.Position(), pathGoal_) > 0.5f;
    if (changed || now - lastRepath_ >= repathInterval) {
        target_.Reset(&target);
        lastRepath_ = now;
        if (!Repath(position, target.Position())) path_.corners.clear();
    }
    while (corner_ < path_.corners.size() &&
           Flat(path_.corners[corner_] - position).Magnitude() < kCornerReach)
        ++corner_;
    // Past the last corner, walk the last stretch to the target itself.
    const fps::Vector3 aim =
        corner_ < path_.corners.size() ? path_.corners[corner_] : target.Position();
    const fps::Vector3 toAim = Flat(aim - position);
    const float distance = toAim.Magnitude();
    if (distance <= kArrive) {
        HoldForward(false);
        return corner_ >= path_.corners.size();
    }
    const float desiredYaw = std::atan2(toAim.x, toAim.z) * fps::kRad2Deg;
    const float delta = fps::mathf::DeltaAngle(body.EulerAngles().y, desiredYaw);
    const float turn = fps::mathf::Clamp(delta, -turnSpeed * dt, turnSpeed * dt);
    Turn(turn, 0, controller->mouseLook.CurrentSensitivity, dt);
    HoldForward(std::fabs(delta - turn) <= walkAngle);
    return false;
}
