/*
 * Makes the weapon lag behind mouse and movement input and dip when the player lands. Each frame,
 * Tick builds a target position and rotation from the input and eases toward them. A landing
 * starts a routine that takes over the rotation until it ends, with `kicking_` telling Tick to
 * leave it alone, while the position sway carries on.
 */
#include "fpskit/animation/kx_WeaponSway.h"

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "fpskit/core/kx_EventHandler.h"

void kx_WeaponSway::Reflect(fps::TypeBuilder<kx_WeaponSway>& b) {
    using S = kx_WeaponSway;
    b.Field("maxAmount", &S::maxAmount)
        .Field("delayAmplitude", &S::delayAmplitude)
        .Field("pushAmplutide", &S::pushAmplutide)
        .Field("sideAngleAmplitude", &S::sideAngleAmplitude)
        .Field("Smoothness", &S::Smoothness)
        .Field("m_time", &S::m_time)
        .Field("m_ReturnSpeed", &S::m_ReturnSpeed)
        .Field("SliderAmount", &S::SliderAmount)
        .Field("DownAmount", &S::DownAmount)
        .Field("downCurve", &S::downCurve);
}

void kx_WeaponSway::OnCreate() {
    kx_WeaponSwayBase::OnCreate();
    m_Transform.Reset(&GetTransform());
    defaultPosition = GetTransform().LocalPosition();
    defaultRotation = GetTransform().LocalRotation();
    defaultEuler = GetTransform().LocalEulerAngles();
    Amount = delayAmplitude;
}

void kx_WeaponSway::OnEnabled() {
    kx_WeaponSwayBase::OnEnabled();
    fps::Ref<kx_WeaponSway> self(this);
    landToken_ = kx_EventHandler::onPlayerLand.Subscribe([self](float amount) {
        if (kx_WeaponSway* s = self.Get()) s->OnPlayerLand(amount);
    });
    aimToken_ = kx_EventHandler::onLocalAimChanged.Subscribe([self](bool aiming) {
        if (kx_WeaponSway* s = self.Get()) s->isAiming = aiming;
    });
    // A weapon change clears the aim state, so the new weapon starts with full push.
    weaponToken_ = kx_EventHandler::onChangeWeapon.Subscribe([self](int) {
        if (kx_WeaponSway* s = self.Get()) s->isAiming = false;
    });
}

void kx_WeaponSway::OnDisabled() {
    kx_EventHandler::onPlayerLand.Unsubscribe(landToken_);
    kx_EventHandler::onLocalAimChanged.Unsubscribe(aimToken_);
    kx_EventHandler::onChangeWeapon.Unsubscribe(weaponToken_);
    // LandingKick clears this flag just at its end. Left set after an interrupted kick, it would
    // keep Tick from turning the weapon again.
    kicking_ = false;
    kx_WeaponSwayBase::OnDisabled();
}

void kx_WeaponSway::SetMotionMultiplier(float multiplier) {
    amplitudeMultiplier = multiplier;
}

void kx_WeaponSway::ResetSettings() {
    amplitudeMultiplier = 1;
    Amount = delayAmplitude;
}

void kx_WeaponSway::OnFrameTick() {
    Tick(kx_MotionInput::Read(), fps::Time::Delta());
}

void kx_WeaponSway::Tick(const kx_MotionInput& in, float dt) {
    deltaTime = dt;
    fps::Transform& t = GetTransform();
    // The negated input makes the weapon trail the mouse. The clamp comes after the multiplier, so
    // a larger multiplier reaches the limit sooner but does not exceed it.
    factorX =
        fps::mathf::Clamp(dt * -in.mouseX * Amount * amplitudeMultiplier, -maxAmount, maxAmount);
    factorY =
        fps::mathf::Clamp(dt * -in.mouseY * Amount * amplitudeMultiplier, -maxAmount, maxAmount);
    // Aiming cuts the forward and backward push to a tenth; this offset has no clamp of its own.
    float push = pushAmplutide * (isAiming ? 0.1f : 1.0f);
    factorZ = amplitudeMultiplier * push * -in.vertical;
    targetVector = defaultPosition + fps::Vector3{factorX, factorY, factorZ};
    // Reuses the clamped offsets as angles: with a `maxAmount` of 0.05 the lag turns the weapon by
    // at most 5 degrees per axis.
    delayRotation = fps::Quaternion::Euler(100 * factorY, -100 * factorX, 0);
    t.SetLocalPosition(
        fps::Vector3::Lerp(t.LocalPosition(), targetVector, fps::mathf::Clamp01(dt * Smoothness)));
    // Strafing replaces just the roll; pitch and yaw keep their values from creation.
    defaultEuler.z = sideAngleAmplitude * -in.horizontal * amplitudeMultiplier;
    defaultRotation =
        fps::Quaternion::Slerp(fps::Quaternion::Euler(defaultEuler), {}, dt * Smoothness);
    // The landing kick owns the rotation while it runs.
    if (!kicking_)
        t.SetLocalRotation(fps::Quaternion::Slerp(
            t.LocalRotation(), defaultRotation * delayRotation, dt * m_ReturnSpeed));
}

void kx_WeaponSway::OnPlayerLand(float amount) {
    if (!IsActiveAndEnabled()) return;
    // Landing strength saturates at 3.3: an amount of 1.65 gives 0.5, so half of `DownAmount` and
    // of the sideways range.
    float k = fps::mathf::Clamp01(amount / 3.3f);
    fps::Quaternion origin = GetTransform().LocalRotation();
    float side = fps::Random::Range(-k * SliderAmount, k * SliderAmount);
    kickTarget = origin * fps::Quaternion::Euler(k * DownAmount, side, origin.EulerAngles().z);
    // A second landing replaces the running kick and starts from the rotation reached so far, so
    // two routines do not fight over it.
    if (kicking_) StopRoutine(kick_);
    kicking_ = true;
    kick_ = StartRoutine(LandingKick(origin, kickTarget));
}

// Blends from `origin` toward `target` by the curve's value, so the curve decides whether the
// weapon comes back by itself. Any rotation left over is eased out by Tick afterwards.
fps::Routine kx_WeaponSway::LandingKick(fps::Quaternion origin, fps::Quaternion target) {
    float t = 0;
    while (t < 1) {
        GetTransform().SetLocalRotation(
            fps::Quaternion::Slerp(origin, target, downCurve.Evaluate(t)));
        // With `m_time` at 0.2 and frames of 0.02 seconds the kick takes about ten frames. A zero
        // or negative time becomes a millisecond, which avoids dividing by zero.
        t += fps::Time::Delta() / (m_time > 0 ? m_time : 1e-3f);
        co_await fps::WaitFrame{};
    }
    kicking_ = false;
}
