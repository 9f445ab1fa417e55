/*
 * Sways the weapon and the camera in step with the player's movement and times the footstep sounds
 * from the same wave. OnPhysicsTick derives a speed for each gait, advances the shared timer and
 * applies the pose; OnFrameTick picks which of those speeds and amplitudes are in force from the
 * controller's state. Each therefore works with values the other left behind on its last run. When
 * an animation callback has taken over, the pose is left alone but the timer and footsteps go on.
 */
#include "fpskit/animation/kx_WeaponBob.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/player/kx_PlayerReferences.h"

void kx_WeaponBobSettings::Reflect(fps::TypeBuilder<kx_WeaponBobSettings>& b) {
    using S = kx_WeaponBobSettings;
    b.Field("WalkSpeedMultiplier", &S::WalkSpeedMultiplier)
        .Field("EulerZAmount", &S::EulerZAmount)
        .Field("EulerXAmount", &S::EulerXAmount)
        .Field("WalkOscillationAmount", &S::WalkOscillationAmount)
        .Field("WalkLerpSpeed", &S::WalkLerpSpeed)
        .Field("RunSpeedMultiplier", &S::RunSpeedMultiplier)
        .Field("RunEulerZAmount", &S::RunEulerZAmount)
        .Field("RunEulerXAmount", &S::RunEulerXAmount)
        .Field("RunOscillationAmount", &S::RunOscillationAmount)
        .Field("RunLerpSpeed", &S::RunLerpSpeed)
        .Field("idleBobbingSpeed", &S::idleBobbingSpeed)
        .Field("AimIntensity", &S::AimIntensity)
        .Field("pitchTowardUp", &S::pitchTowardUp)
        .Field("rollCurve", &S::rollCurve)
        .Field("pitchCurve", &S::pitchCurve);
}

void kx_WeaponBob::Reflect(fps::TypeBuilder<kx_WeaponBob>& b) {
    b.Field("settings", &kx_WeaponBob::settings);
}

const kx_WeaponBobSettings& kx_WeaponBob::Settings() const {
    // Shared fallback for when no settings asset is assigned, so callers can use the returned
    // reference without a null check.
    static const kx_WeaponBobSettings kDefaults;
    const kx_WeaponBobSettings* s = settings.Get();
    return s ? *s : kDefaults;
}

void kx_WeaponBob::OnCreate() {
    kx_WeaponBobBase::OnCreate();
    playerReferences.Reset(Owner().GetComponentInParent<kx_PlayerReferences>(true));
    if (kx_PlayerReferences* r = playerReferences.Get()) motor = r->firstPersonController;
    // The pose at creation is the centre of the bob: later offsets are added to it, so the weapon
    // must already be in its rest position here.
    midpoint = GetTransform().LocalPosition();
    localRotation = GetTransform().LocalEulerAngles();
    Intensitity = 1;
}

void kx_WeaponBob::OnEnabled() {
    kx_WeaponBobBase::OnEnabled();
    // The handler holds a Ref and tests it on each call instead of capturing a bare this pointer.
    fps::Ref<kx_WeaponBob> self(this);
    aimToken_ = kx_EventHandler::onLocalAimChanged.Subscribe([self](bool aiming) {
        if (kx_WeaponBob* b = self.Get()) b->OnAimChanged(aiming);
    });
}

void kx_WeaponBob::OnDisabled() {
    kx_EventHandler::onLocalAimChanged.Unsubscribe(aimToken_);
    kx_WeaponBobBase::OnDisabled();
}

void kx_WeaponBob::OnAimChanged(bool aiming) {
    // Scales the positional sway only; the rotation amounts in OnPhysicsTick do not use it.
    Intensitity = aiming ? Settings().AimIntensity : 1.0f;
}

void kx_WeaponBob::AnimatedThis(std::function<void(PlayerState)> callback, bool use) {
    AnimateCallback = std::move(callback);
    useAnimation = use;
}

void kx_WeaponBob::Idle() {
    const kx_WeaponBobSettings& s = Settings();
    bobbingSpeed = tempIdleSpeed;
    // Standing still sways a tenth as far as walking: a walk amount of 0.02 gives 0.002.
    BobbingAmount = s.WalkOscillationAmount * 0.1f;
    lerp = s.WalkLerpSpeed;
    eulerZ = s.EulerZAmount;
    eulerX = s.EulerXAmount;
}

void kx_WeaponBob::OnFrameTick() {
    kx_FirstPersonControllerBase* m = motor.Get();
    if (!m) return;
    if (useAnimation) {
        // With no callback to drive, the gait values below stay as they were.
        if (!AnimateCallback) return;
        AnimateCallback(m->State);
    }
    const kx_WeaponBobSettings& s = Settings();
    switch (m->State) {
        // These states keep the previous gait's values; OnPhysicsTick settles the weapon to rest
        // by itself when off the ground or in a vehicle.
        case PlayerState::Jumping:
        case PlayerState::InVehicle:
            break;
        case PlayerState::Running:
            bobbingSpeed = tempRunSpeed;
            BobbingAmount = s.RunOscillationAmount;
            lerp = s.RunLerpSpeed;
            eulerZ = s.RunEulerZAmount;
            eulerX = s.RunEulerXAmount;
            break;
        default:
            if (m->VelocityMagnitude() > 0.1f) {
                bobbingSpeed = tempWalkSpeed;
                BobbingAmount = s.WalkOscillationAmount;
                lerp = s.WalkLerpSpeed;
                eulerZ = s.EulerZAmount;
                eulerX = s.EulerXAmount;
            } else {
                Idle();
            }
    }
}

// Turns the weapon and camera sway back towards zero rotation, but only sets the target for the
// position; OnPhysicsTick does the actual move.
void kx_WeaponBob::MoveToDefault(float d) {
    fps::Transform& t = GetTransform();
    currentPosition = midpoint;
    t.SetLocalRotation(fps::Quaternion::Slerp(t.LocalRotation(), {}, d * 12));
    bobRotation = fps::Quaternion::Slerp(bobRotation, {}, d * lerp);
}

void kx_WeaponBob::OnPhysicsTick() {
    kx_FirstPersonControllerBase* m = motor.Get();
    if (!m) return;
    const kx_WeaponBobSettings& s = Settings();
    // An idleBobbingSpeed of 0 switches bobbing off altogether: the zeros stay, and once
    // OnFrameTick copies one into bobbingSpeed the timer stops advancing.
    tempWalkSpeed = tempRunSpeed = tempIdleSpeed = 0;
    if (s.idleBobbingSpeed != 0) {
        // The result is radians per physics tick: a speed of 5 with a multiplier of 1 gives 0.3,
        // so a full cycle of about 6.28 takes some 21 ticks.
        tempWalkSpeed = m->GetCurrentSpeed() * 0.06f * s.WalkSpeedMultiplier;
        tempRunSpeed = m->GetCurrentSpeed() * 0.03f * s.RunSpeedMultiplier;
        tempIdleSpeed = s.idleBobbingSpeed;
    }
    // The vertical wave runs at twice the rate of the sideways one, giving two dips per left-right
    // cycle, one for each step.
    waveslice = std::sin(2 * timer);
    waveslice2 = std::sin(timer);
    timer += bobbingSpeed;
    // Both waves repeat after 2 pi, so wrapping here causes no jump and keeps the timer small.
    if (timer > 2 * fps::kPi) timer -= 2 * fps::kPi;
    // The curves work on 0 to 1, so the wave is mapped there and back: 0.5 becomes 0.75, and a
    // curve that returns 0.75 yields 0.5 again. The clamp holds the result within -1 to 1 even if
    // a curve overshoots.
    waveslice = 2 * fps::mathf::Clamp01(s.pitchCurve.Evaluate((waveslice + 1) / 2)) - 1;
    waveslice2 = 2 * fps::mathf::Clamp01(s.rollCurve.Evaluate((waveslice2 + 1) / 2)) - 1;

    const bool grounded = m->isGrounded();
    const bool inVehicle = m->State == PlayerState::InVehicle;
    const float speed = m->VelocityMagnitude();
    if (!useAnimation) {
        const float d = fps::Time::Delta();
        fps::Transform& t = GetTransform();
        if (waveslice == 0 || !grounded || inVehicle) {
            MoveToDefault(d);
        } else {
            float y = waveslice * BobbingAmount * Intensitity * (s.pitchTowardUp ? 1 : -1);
            // When standing, the weapon only moves up and down; sideways sway and tilt are left
            // out.
            if (speed <= 0.1f || m->State == PlayerState::Idle) {
                currentPosition = midpoint + fps::Vector3{0, y, 0};
                t.SetLocalRotation(fps::Quaternion::Slerp(t.LocalRotation(), {}, d * 10));
                bobRotation = fps::Quaternion::Slerp(bobRotation, {}, d * lerp);
            } else {
                currentPosition =
                    midpoint + fps::Vector3{BobbingAmount * waveslice2 * Intensitity, y, 0};
                currentRotation =
                    localRotation + fps::Vector3{waveslice * eulerX, 0, waveslice2 * eulerZ};
                // The camera gets its own, separate tilt, with a third of the weapon's pitch, and
                // both axes scaled by the controller's head bob magnitudes.
                bobEuler = {waveslice * eulerX * 0.33f * m->GetHeadBobMagnitudes(true), 0,
                            waveslice2 * eulerZ * m->GetHeadBobMagnitudes(false)};
                t.SetLocalRotation(fps::Quaternion::Slerp(
                    t.LocalRotation(), fps::Quaternion::Euler(currentRotation), d * lerp));
                bobRotation =
                    fps::Quaternion::Slerp(bobRotation, fps::Quaternion::Euler(bobEuler), d * lerp);
            }
        }
        // The pose eases towards its target, and the clamp stops a long tick from overshooting it.
        t.SetLocalPosition(
            fps::Vector3::Lerp(t.LocalPosition(), currentPosition, fps::mathf::Clamp01(d * lerp)));
        if (kx_PlayerReferences* r = playerReferences.Get())
            if (kx_CameraMotionBase* cam = r->cameraMotion.Get())
                cam->AddCameraRotation(bobRotation.EulerAngles());
    }
    if (grounded && !inVehicle && speed > 0.1f) {
        // The wave stays beyond 0.97 for several ticks, so rightFoot lets each peak sound once and
        // then waits for the opposite one. That makes two steps per timer cycle.
        if (waveslice2 >= 0.97f && !rightFoot) {
            m->PlayFootStepSound();
            rightFoot = true;
        } else if (waveslice2 <= -0.97f && rightFoot) {
            m->PlayFootStepSound();
            rightFoot = false;
        }
    }
}

void kx_WeaponBob::Stop() {
    // Idle has to come first, because MoveToDefault blends the camera sway with the lerp value it
    // sets.
    Idle();
    MoveToDefault(fps::Time::Delta());
}
