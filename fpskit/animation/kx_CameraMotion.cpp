/*
 * Turns look, strafe, breathing and landing into the local rotation of the camera. Each frame
 * OnFrameTick reads the input and hands it to Tick, which eases rotationMotion toward a target
 * angle and combines it with extraRotation. A landing event starts a routine that writes the
 * rotation itself, and dipping_ tells Tick to hold back its own write until that routine ends.
 */
#include "fpskit/animation/kx_CameraMotion.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Transform.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/input/kx_Input.h"

void kx_CameraMotionSettings::Reflect(fps::TypeBuilder<kx_CameraMotionSettings>& b) {
    using S = kx_CameraMotionSettings;
    b.Field("smooth", &S::smooth)
        .Field("tiltAngle", &S::tiltAngle)
        .Field("sideMoveEffector", &S::sideMoveEffector)
        .Field("aimMultiplier", &S::aimMultiplier)
        .Field("breatheAmplitude", &S::breatheAmplitude)
        .Field("breathePeriod", &S::breathePeriod)
        .Field("downMotionDuration", &S::downMotionDuration)
        .Field("DownAmount", &S::DownAmount)
        .Field("downPitchMovement", &S::downPitchMovement);
}

void kx_CameraMotion::Reflect(fps::TypeBuilder<kx_CameraMotion>& b) {
    b.Field("motionSettings", &kx_CameraMotion::motionSettings)
        .Field("wiggleMotion", &kx_CameraMotion::wiggleMotion)
        .Field("breathingMotion", &kx_CameraMotion::breathingMotion)
        .Field("breathRotation", &kx_CameraMotion::breathRotation);
}

kx_MotionInput kx_MotionInput::Read() {
    kx_MotionInput in;
    in.mouseX = kx_GameInput::MouseX();
    in.mouseY = kx_GameInput::MouseY();
    in.horizontal = kx_GameInput::Horizontal();
    in.vertical = kx_GameInput::Vertical();
    in.horizontalAxis = kx_Input::HorizontalAxis();
    in.aim = kx_GameInput::Aim(GameInputType::Hold);
    return in;
}

// Falls back to a shared default object when no asset is assigned, so callers need no null check.
const kx_CameraMotionSettings& kx_CameraMotion::Settings() const {
    static const kx_CameraMotionSettings kDefaults;
    const kx_CameraMotionSettings* s = motionSettings.Get();
    return s ? *s : kDefaults;
}

void kx_CameraMotion::OnCreate() {
    kx_CameraMotionBase::OnCreate();
    m_breatingAmplitude = Settings().breatheAmplitude;
    // Smoothing starts from the camera's placed rotation, which avoids a jump on the first tick.
    rotationMotion = GetTransform().LocalRotation();
}

void kx_CameraMotion::OnEnabled() {
    kx_CameraMotionBase::OnEnabled();
    // The handler holds a Ref and tests it on each call instead of relying on a raw this.
    fps::Ref<kx_CameraMotion> self(this);
    landToken_ = kx_EventHandler::onPlayerLand.Subscribe([self](float impact) {
        if (kx_CameraMotion* m = self.Get()) m->OnPlayerLand(impact);
    });
}

void kx_CameraMotion::OnDisabled() {
    kx_EventHandler::onPlayerLand.Unsubscribe(landToken_);
    // The dip may be cut off before it clears the flag itself; left set, it would keep Tick from
    // ever writing the rotation again.
    dipping_ = false;
    kx_CameraMotionBase::OnDisabled();
}

void kx_CameraMotion::AddCameraRotation(fps::Vector3 rotation) {
    // Replaces the previous extra rotation, so repeated calls do not add up.
    extraRotation = fps::Quaternion::Euler(rotation);
}

void kx_CameraMotion::SetActiveBreathing(bool active, float amplitude) {
    breathingMotion = active;
    if (active) {
        m_breatingAmplitude = amplitude;
        // Makes the breathing phase start at zero, whatever the clock shows.
        m_startBreathingTime = static_cast<float>(fps::Time::Now());
    } else {
        m_breatingAmplitude = Settings().breatheAmplitude;
        breathRotation = {};
    }
}

void kx_CameraMotion::OnFrameTick() {
    Tick(kx_MotionInput::Read(), fps::Time::Delta());
}

void kx_CameraMotion::Tick(const kx_MotionInput& in, float dt) {
    const kx_CameraMotionSettings& s = Settings();
    if (breathingMotion) {
        // The pitch uses half the phase of the yaw, so the yaw swings twice for each pitch swing.
        // With a period of 1 the yaw repeats after about 6.3 seconds and the pitch after about
        // 12.6.
        float t = (static_cast<float>(fps::Time::Now()) - m_startBreathingTime) /
                  (s.breathePeriod != 0 ? s.breathePeriod : 1);
        breathRotation = {m_breatingAmplitude * std::cos(t / 2), m_breatingAmplitude * std::sin(t),
                          0};
    }
    if (wiggleMotion) {
        // Only the look part is clamped; the strafe part is added afterwards. With the default
        // settings, mouseX 2 gives -6, a held strafe of 1 settles at -3, and aiming halves the sum
        // of -9 to -4.5.
        float tilt = fps::mathf::Clamp(s.tiltAngle * -in.mouseX, -s.tiltAngle, s.tiltAngle);
        if (s.sideMoveEffector > 0) {
            sideTilt += (s.sideMoveEffector * -in.horizontalAxis - sideTilt) *
                        fps::mathf::Clamp01(dt * s.smooth * 2);
            tilt += sideTilt;
        }
        if (in.aim) tilt *= s.aimMultiplier;
        breathRotation.z = tilt;
        rotationMotion = fps::Quaternion::Slerp(
            rotationMotion, fps::Quaternion::Euler(breathRotation), dt * s.smooth);
    }
    // The landing dip owns the rotation while it runs.
    if (!dipping_) GetTransform().SetLocalRotation(rotationMotion * extraRotation);
}

void kx_CameraMotion::OnPlayerLand(float impact) {
    (void)impact;
    if (!IsActiveAndEnabled()) return;
    // A new landing restarts the dip rather than running two at once.
    if (dipping_) StopRoutine(dip_);
    // Set before the routine starts, so Tick leaves the rotation alone from here on.
    dipping_ = true;
    dip_ = StartRoutine(LandingDip());
}

fps::Routine kx_CameraMotion::LandingDip() {
    const kx_CameraMotionSettings& s = Settings();
    float t = 0;
    while (t <= 1) {
        // Guards the division when the duration is zero or negative. Progress runs from 0 to 1, so
        // a duration of 2 halves the speed of the dip.
        float duration = s.downMotionDuration > 0 ? s.downMotionDuration : 1;
        t += fps::Time::Delta() / duration;
        GetTransform().SetLocalRotation(
            fps::Quaternion::Euler(s.downPitchMovement.Evaluate(t) * s.DownAmount, 0, 0));
        co_await fps::WaitFrame{};
    }
    dipping_ = false;
}
