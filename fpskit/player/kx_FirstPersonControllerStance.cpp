// The controller's stance: crouching, standing up under a low ceiling, the
// capsule's and camera's height transition, and the slide.
#include "fpskit/player/kx_FirstPersonController.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Physics.h"
#include "fpskit/input/kx_GameInput.h"

using fps::Vector3;

// ---- crouch -------------------------------------------------------------------------

void kx_FirstPersonController::OnCrouch() {
    Crounching = !Crounching;
    if (!Crounching) {
        // Under a low ceiling State stays Crouching; GroundDetection tries again every tenth frame
        // and sets Idle once there is room.
        if (HeadObstructed())
            forcedCrouch = true;
        else
            State = PlayerState::Idle;
        return;
    }
    State = PlayerState::Crouching;
    // State is already Crouching, so if DoSlide refuses, the player simply crouches.
    if (canSlide && m_VelocityMagnitude > WalkSpeed && GetLocalVelocity().z > 0.1f) DoSlide();
}

bool kx_FirstPersonController::HeadObstructed() const {
    const fps::CharacterMover* m = controller_.Get();
    if (!m) return false;
    const Vector3 top = GetTransform().Position() + m->Center() + Vector3{0, m->Height() / 2, 0};
    // The gap from the capsule's present top to standing height (2.0) plus 0.05: a crouched 1.4
    // capsule checks 0.65 upward.
    const float length = 2.05f - m->Height();
    if (length <= 0) return false;
    return fps::Physics::Raycast(top, Vector3::Up(), length, QueryMask());
}

void kx_FirstPersonController::RestartCrouchTransition() {
    // Two transitions running together would both write the height and pull it in different
    // directions.
    if (crouchRoutine_) StopRoutine(crouchRoutine_);
    crouchRoutine_ = StartRoutine(CrouchTransition());
}

fps::Routine kx_FirstPersonController::CrouchTransition() {
    fps::CharacterMover* m = Mover();
    if (!m) co_return;
    const bool standing = !Crounching && State != PlayerState::Sliding;
    const float targetHeight = standing ? 2.0f : 1.4f;
    const Vector3 targetCenter = standing ? Vector3{0, 1, 0} : Vector3{0, 0.6f, 0};
    const Vector3 rootStart = CameraRoot ? CameraRoot->LocalPosition() : Vector3{};
    const Vector3 targetRoot =
        standing ? defaultCameraRPosition : Vector3{rootStart.x, 1.2f, rootStart.z};
    // Starting from the present values lets a transition that replaces an unfinished one go on
    // without a jump in height.
    const float startHeight = m->Height();
    const Vector3 startCenter = m->Center();
    float t = 0;
    for (;;) {
        // crouchTransitionSpeed is a duration in seconds: at 0.25, a 0.05 s frame adds 0.2. The
        // lower bound prevents a division by zero.
        t += fps::Time::Delta() / std::max(crouchTransitionSpeed, 1e-4f);
        const float k = fps::mathf::Clamp01(t);
        // Fetched again after each wait, as the mover may have gone meanwhile.
        if ((m = Mover()) == nullptr) co_return;
        m->SetHeight(startHeight + (targetHeight - startHeight) * k);
        m->SetCenter(Vector3::Lerp(startCenter, targetCenter, k));
        if (CameraRoot) CameraRoot->SetLocalPosition(Vector3::Lerp(rootStart, targetRoot, k));
        if (t >= 1) break;
        co_await fps::WaitFrame{};
    }
    crouchRoutine_ = 0;
}

// ---- slide --------------------------------------------------------------------------

void kx_FirstPersonController::DoSlide() {
    const float now = static_cast<float>(fps::Time::Now());
    // The wait counts from the end of the last slide, where SlideRoutine sets lastSlideTime: a
    // slideTime of 1 and a slideCoolDown of 1.5 give 1.5 s.
    if (now - lastSlideTime < slideTime * slideCoolDown || m_Jumping) return;
    const fps::CharacterMover* m = Mover();
    const Vector3 forward = GetTransform().Forward();
    const Vector3 from =
        GetTransform().Position() - feetPositionOffset + forward * (m ? m->Radius() : 0.5f);
    // No slide starts with an obstacle within one unit ahead of the capsule's front, at foot
    // level.
    if (fps::Physics::Linecast(from, from + forward, QueryMask(), fps::QueryTriggers::Ignore))
        return;
    slideForce = slideSpeed;
    State = PlayerState::Sliding;
    _speed = std::max(slideSpeed - WeaponWeight, 1.75f);
    mouseLook.SetTiltAngle(slideCameraTiltAngle);
    PlaySound(slideSound, 0.7f);
    mouseLook.UseOnlyCameraRotation();
    StartRoutine(SlideRoutine());
}

fps::Routine kx_FirstPersonController::SlideRoutine() {
    co_await fps::WaitSeconds{slideTime};
    // A jump out of the slide leaves this routine running, so its Jumping state must not be
    // overwritten.
    if (State != PlayerState::Jumping) State = PlayerState::Idle;
    Crounching = false;
    // CrouchTransition picks its target from Crounching and State, so both must be set first for
    // the capsule to rise.
    RestartCrouchTransition();
    lastSlideTime = static_cast<float>(fps::Time::Now());
    mouseLook.SetTiltAngle(0);
    mouseLook.PortBodyOrientationToCamera();
}

void kx_FirstPersonController::SlideUpkeep() {
    if (State != PlayerState::Sliding) return;
    slideForce -= fps::Time::Delta() * slideFriction;
    // A slideForce of 6 and a WeaponWeight of 1 give 5; however heavy the weapon, the speed stays
    // at 1.75 or more.
    _speed = std::max(slideForce - WeaponWeight, 1.75f);
    if (kx_GameInput::Jump(GameInputType::Down)) {
        // Leaving Sliding stops this upkeep from the next call on, and m_Jump leaves the request
        // for the jump itself.
        State = PlayerState::Jumping;
        m_Jump = true;
    }
}
