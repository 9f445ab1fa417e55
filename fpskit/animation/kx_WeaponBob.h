/*
 * Declares the bob's tuning asset and the component that keeps the wave state between ticks. The
 * `temp` speeds pass from the physics tick to the frame tick, and the chosen speed, amplitude and
 * easing pass back.
 */
#pragma once

#include "engine/anim/FloatCurve.h"
#include "engine/core/Asset.h"
#include "fpskit/player/kx_PlayerParts.h"

class kx_PlayerReferences;

// Tuning of the weapon bob (data asset).
class kx_WeaponBobSettings : public fps::Asset {
    FPS_TYPE(kx_WeaponBobSettings, fps::Asset)

public:
    float WalkSpeedMultiplier = 1;
    float EulerZAmount = 5;
    float EulerXAmount = 5;
    float WalkOscillationAmount = 0.04f;
    float WalkLerpSpeed = 2;
    float RunSpeedMultiplier = 1;
    float RunEulerZAmount = 5;
    float RunEulerXAmount = 5;
    float RunOscillationAmount = 0.1f;
    float RunLerpSpeed = 4;
    // Phase step per physics tick at rest; 0 stops the walking and running bob as well.
    float idleBobbingSpeed = 0.1f;
    float AimIntensity = 0.01f;
    // Flips the sign of the vertical offset; the tilt is unaffected.
    bool pitchTowardUp = true;
    fps::FloatCurve rollCurve = fps::FloatCurve::EaseInOut(0, 0, 1, 1);
    fps::FloatCurve pitchCurve = fps::FloatCurve::EaseInOut(0, 0, 1, 1);
};

// The weapon's walking and running bob; its rhythm also plays the footsteps.
class kx_WeaponBob : public kx_WeaponBobBase {
    FPS_TYPE(kx_WeaponBob, kx_WeaponBobBase)

public:
    fps::Ref<kx_WeaponBobSettings> settings;
    // Rest position and angles, captured at creation; bob offsets are added to them.
    fps::Vector3 midpoint;
    fps::Vector3 localRotation;
    // Phase in radians, wrapped at 2 pi.
    float timer = 0;
    float lerp = 0;
    float bobbingSpeed = 0;
    fps::Ref<kx_FirstPersonControllerBase> motor;
    float BobbingAmount = 0;
    float tempWalkSpeed = 0, tempRunSpeed = 0, tempIdleSpeed = 0;
    float waveslice = 0, waveslice2 = 0;
    float eulerZ = 0, eulerX = 0;
    // Side of the last footstep; the next one has to come from the opposite peak.
    bool rightFoot = false;
    fps::Vector3 currentPosition, currentRotation, bobEuler;
    std::function<void(PlayerState)> AnimateCallback;
    fps::Ref<kx_PlayerReferences> playerReferences;
    bool useAnimation = false;
    // Smoothed tilt handed to the camera, kept apart from the weapon's own rotation.
    fps::Quaternion bobRotation;

    void Stop() override;
    void AnimatedThis(std::function<void(PlayerState)> callback, bool useAnimation) override;
    void OnFrameTick() override;
    void OnPhysicsTick() override;
    void OnAimChanged(bool aiming);

protected:
    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    const kx_WeaponBobSettings& Settings() const;
    void Idle();
    void MoveToDefault(float d);

    std::uint64_t aimToken_ = 0;
};
