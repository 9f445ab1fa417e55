#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace fps {
class Transform;
}
class kx_PlayerReferences;
struct kx_MouseLookSettings;
struct kx_RuntimeSettingsProfile;

// The look interface the controller drives.
class MouseLookBase {
public:
    virtual ~MouseLookBase() = default;
    virtual fps::Vector2 HorizontalLimits() const = 0;
    virtual void SetHorizontalLimits(fps::Vector2 limits) = 0;
    virtual fps::Vector2 VerticalLimits() const = 0;
    virtual void SetVerticalLimits(fps::Vector2 limits) = 0;
    virtual void Init(fps::Transform& character, fps::Transform& camera) = 0;
    virtual void UpdateLook(fps::Transform& character, fps::Transform& camera,
                            fps::Transform* ladder) = 0;
    virtual void LookAt(const fps::Transform& reference, bool extrapolate) = 0;
    virtual void SetTiltAngle(float angle) = 0;
    virtual void ClampHorizontalRotation(float min, float max) = 0;
    virtual void UnClampHorizontal() = 0;
    virtual void SetVerticalOffset(float value) = 0;
    virtual void CombineVerticalOffset() = 0;

    // Replaces the lower (`minimum`) or upper pitch limit.
    void SetVerticalClamp(bool minimum, float value);
};

// Turns look input into the view: yaw turns the body, pitch the head.
// Owned by the first-person controller, which calls Update and UpdateLook
// every frame. Neither allocates once the smoothing windows have filled.
class MouseLook : public MouseLookBase {
public:
    FPS_RECORD(MouseLook)

    bool clampVerticalRotation = true;
    float MinimumX = -90;  // degrees
    float MaximumX = 90;   // degrees
    bool InvertVertical = false;
    bool InvertHorizontal = false;
    float sensitivity = 3;
    float aimSensitivity = 3;
    bool ClampHorizontal = false;
    fps::Vector2 horizontalClamp{-360, 360};  // degrees

    fps::Quaternion m_CharacterTargetRot;
    fps::Quaternion m_CameraTargetRot;
    float verticalRotation = 0;
    float horizontalRotation = 0;
    fps::Quaternion extraRotation;
    fps::Ref<fps::Transform> m_CameraTransform;
    fps::Ref<fps::Transform> m_CharacterBody;
    std::vector<float> rotArrayX;
    std::vector<float> rotArrayY;
    float rotAverageX = 0;
    float rotAverageY = 0;
    fps::Ref<kx_PlayerReferences> playerReferences;
    // The game data's settings; null without game data (no smoothing, no lerp).
    const kx_MouseLookSettings* lookSettings = nullptr;
    float tiltValue = 0;       // degrees
    float tiltTarget = 0;      // degrees
    float verticalOffset = 0;  // degrees
    float CurrentSensitivity = 3;
    bool onlyCameraTransform = false;

    fps::Vector2 HorizontalLimits() const override { return horizontalClamp; }
    void SetHorizontalLimits(fps::Vector2 limits) override { horizontalClamp = limits; }
    fps::Vector2 VerticalLimits() const override { return {MinimumX, MaximumX}; }
    void SetVerticalLimits(fps::Vector2 limits) override {
        MinimumX = limits.x;
        MaximumX = limits.y;
    }
    void Init(fps::Transform& character, fps::Transform& camera) override;
    void Update();
    void UpdateLook(fps::Transform& character, fps::Transform& camera,
                    fps::Transform* ladder) override;
    void LookAt(const fps::Transform& reference, bool extrapolate) override;
    void SetTiltAngle(float angle) override { tiltTarget = angle; }
    void ClampHorizontalRotation(float min, float max) override;
    void UnClampHorizontal() override { ClampHorizontal = false; }
    void SetVerticalOffset(float amount) override;
    void CombineVerticalOffset() override;
    void UseOnlyCameraRotation() { onlyCameraTransform = true; }
    void PortBodyOrientationToCamera();
    void OnAimChange(bool isAiming);
    // The head's local pitch, in [0, 360).
    float VerticalAngle() const;
    // Sensitivity comes only from the fields above.
    void FetchSettings() {}
    // Takes the player's "Sensitivity" and "Invert Y" runtime settings into
    // the fields, where the profile defines them; the sensitivity in use
    // follows at once, aiming or not. Run at Init and on each
    // game-settings-changed event.
    void ApplyLookSettings(const kx_RuntimeSettingsProfile* profile);

    // The look step with input (x, y), in the units of the mouse axes.
    void Move(fps::Transform& character, fps::Transform& camera, fps::Transform* ladder, float x,
              float y);

private:
    float Smooth(std::vector<float>& window, float value, float& average) const;

    bool aiming_ = false;
};
