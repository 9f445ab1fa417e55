#pragma once

#include "engine/anim/FloatCurve.h"
#include "engine/core/Asset.h"
#include "engine/core/Routine.h"
#include "fpskit/animation/kx_MotionInput.h"
#include "fpskit/player/kx_PlayerParts.h"

// Tuning of the camera motion (data asset).
class kx_CameraMotionSettings : public fps::Asset {
    FPS_TYPE(kx_CameraMotionSettings, fps::Asset)

public:
    float smooth = 4;
    float tiltAngle = 6;
    float sideMoveEffector = 3;
    float aimMultiplier = 0.5f;
    float breatheAmplitude = 0.5f;
    float breathePeriod = 1;
    float downMotionDuration = 1;
    float DownAmount = 8;
    fps::FloatCurve downPitchMovement{{{0, 1, 0, 0}, {0.5f, 0, 0, 0}, {1, 1, 0, 0}}};
};

// Tilts the camera against look and strafe input, sways it while breathing,
// dips it on landing and adds the rotation the weapon bob hands in.
class kx_CameraMotion : public kx_CameraMotionBase {
    FPS_TYPE(kx_CameraMotion, kx_CameraMotionBase)

public:
    fps::Ref<kx_CameraMotionSettings> motionSettings;
    bool wiggleMotion = true;
    bool breathingMotion = false;
    float m_breatingAmplitude = 0;
    float m_startBreathingTime = 0;
    fps::Vector3 breathRotation;
    float sideTilt = 0;
    fps::Quaternion rotationMotion;
    fps::Quaternion extraRotation;

    void AddCameraRotation(fps::Vector3 rotation) override;
    void SetActiveBreathing(bool active, float amplitude) override;
    void OnFrameTick() override;
    // One frame of the tilt and breathing with the given input.
    void Tick(const kx_MotionInput& input, float deltaTime);
    void OnPlayerLand(float impact);
    bool IsDipping() const { return dipping_; }

protected:
    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    fps::Routine LandingDip();
    const kx_CameraMotionSettings& Settings() const;

    std::uint64_t landToken_ = 0;
    bool dipping_ = false;
    fps::RoutineId dip_ = 0;
};
