/*
 * Declares a component that moves and turns a weapon from a motion input sample and a frame time,
 * and plays a landing kick as a routine of its own. The public fields mix tuning values with the
 * default pose and the working state, while the private part keeps the tokens and the state of the
 * kick.
 */
#pragma once

#include "engine/anim/FloatCurve.h"
#include "engine/core/Routine.h"
#include "fpskit/animation/kx_MotionInput.h"
#include "fpskit/player/kx_PlayerParts.h"

// The weapon's lag behind look input, push with forward movement, roll with
// strafing, and a kick on landing.
class kx_WeaponSway : public kx_WeaponSwayBase {
    FPS_TYPE(kx_WeaponSway, kx_WeaponSwayBase)

public:
    float maxAmount = 0.05f;
    float delayAmplitude = 2;
    float pushAmplutide = 0.2f;
    float sideAngleAmplitude = 4;
    float Smoothness = 3;
    float m_time = 0.2f;
    float m_ReturnSpeed = 5;
    float SliderAmount = 12;
    float DownAmount = 13;
    fps::FloatCurve downCurve = fps::FloatCurve::EaseInOut(0, 0, 1, 1);
    float Amount = 0;
    fps::Vector3 defaultPosition;
    fps::Quaternion defaultRotation;
    fps::Quaternion delayRotation;
    fps::Vector3 targetVector;
    fps::Ref<fps::Transform> m_Transform;
    float factorX = 0, factorY = 0, factorZ = 0;
    fps::Vector3 defaultEuler;
    float deltaTime = 0;
    bool isAiming = false;
    float amplitudeMultiplier = 1;

    void SetMotionMultiplier(float multiplier) override;
    void ResetSettings() override;
    void OnFrameTick() override;
    void Tick(const kx_MotionInput& input, float dt);
    void OnPlayerLand(float amount);
    bool IsKicking() const { return kicking_; }
    // The rotation the landing kick aims for (for a landing of `amount` metres).
    fps::Quaternion kickTarget;

protected:
    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    // Both rotations come in by value: a coroutine keeps its own copies of such parameters, so
    // they stay valid across waits after the caller has returned.
    fps::Routine LandingKick(fps::Quaternion origin, fps::Quaternion target);

    std::uint64_t landToken_ = 0, aimToken_ = 0, weaponToken_ = 0;
    bool kicking_ = false;
    fps::RoutineId kick_ = 0;
};
