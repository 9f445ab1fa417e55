#include "app/Autopilot.h"

#include <cmath>

#include "app/AutopilotGunner.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/nav/Navigation.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/input/kx_Joystick.h"
#include "fpskit/player/kx_FirstPersonController.h"
#include "game/missions/ui/TargetPointer.h"

namespace {
// Corners closer than this (across the floor) count as reached.
constexpr float kCornerReach = 0.3f;
// Targets up to this far above or below a floor point still count as on it.
constexpr float kSampleDistance = 4.0f;
// Close enough to the last point: stop pressing forward.
constexpr float kArrive = 0.15f;
// Fingers of the touch controls: one on the stick, one looking.
constexpr int kStickFinger = 1;
constexpr int kLookFinger = 2;
// How far the stick is pushed: walking, not running (past 0.8 runs).
constexpr float kStickPush = 0.7f;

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
    fps::ScriptedInput& input = GetWorld().System<fps::Input>().Scripted();
    if (!kx_GameInput::isMobile()) {
        if (hold)
            input.PressKey(fps::KeyCode::W);
        else
            input.ReleaseKey(fps::KeyCode::W);
        return;
    }
    const kx_Joystick* stick = GetWorld().FindObjectOfType<kx_Joystick>();
    const auto* back = stick ? stick->GetComponent<fps::RectTransform>() : nullptr;
    if (!back) return;
    const fps::UiRect r = back->WorldRect();
    const fps::Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
    if (hold) {
        input.FingerDown(kStickFinger, centre);
        input.DragFinger(kStickFinger, {centre.x, centre.y + kStickPush * r.height / 2});
    } else {
        input.LiftFinger(kStickFinger);
    }
}

void Autopilot::Turn(float degrees, float sensitivity, float dt) {
    if (std::fabs(degrees) <= 1e-4f || sensitivity <= 0) return;
    fps::ScriptedInput& input = GetWorld().System<fps::Input>().Scripted();
    if (!kx_GameInput::isMobile()) {
        // The look turns by sensitivity × "Mouse X", which is 0.1 per pixel.
        input.MoveMouse({degrees / (sensitivity * fps::Input::kMouseSensitivity), 0});
        return;
    }
    // A drag turns by pixels × sensitivity × frame time; the finger starts
    // again mid-screen before it would run off the edge.
    const float pixels = degrees / (sensitivity * dt);
    const float width = static_cast<float>(fps::Screen::Width());
    const fps::Vector2 home{width * 0.6f, static_cast<float>(fps::Screen::Height()) * 0.5f};
    if (lookDown_ && (lookAt_.x + pixels < width * 0.4f || lookAt_.x + pixels > width * 0.95f)) {
        input.LiftFinger(kLookFinger);
        lookDown_ = false;
        return;
    }
    if (!lookDown_) {
        input.FingerDown(kLookFinger, home);
        lookAt_ = home;
        lookDown_ = true;
        return;
    }
    lookAt_ = {lookAt_.x + pixels, lookAt_.y};
    input.DragFinger(kLookFinger, lookAt_);
}

void Autopilot::TurnBy(float degrees) {
    kx_FirstPersonController* controller = controller_.Get();
    const float dt = GetWorld().Clock().DeltaTime();
    if (controller && dt > 0) Turn(degrees, controller->mouseLook.CurrentSensitivity, dt);
}

void Autopilot::OnFrame() {
    fps::Transform& body = GetTransform();
    const fps::Vector3 position = body.Position();
    walked_ += Flat(position - lastPosition_).Magnitude();
    lastPosition_ = position;
    kx_FirstPersonController* controller = controller_.Get();
    const float dt = GetWorld().Clock().DeltaTime();
    if (!controller || dt <= 0) return;
    // While it fights, the gunner has the view and the feet.
    if (const auto* gunner = GetComponent<AutopilotGunner>(); gunner && gunner->Engaged()) {
        HoldForward(false);
        return;
    }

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
    Turn(turn, controller->mouseLook.CurrentSensitivity, dt);
    HoldForward(std::fabs(delta - turn) <= walkAngle);
}
