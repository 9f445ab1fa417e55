#pragma once

#include <vector>

#include "engine/anim/FloatCurve.h"
#include "engine/core/CallbackList.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "fpskit/weapon/kx_CrosshairBase.h"

namespace fps {
class Image;
class RectTransform;
}  // namespace fps

// One crosshair look: a scene object holding its graphics.
class kx_UCrosshairInfo : public fps::Component {
    FPS_TYPE(kx_UCrosshairInfo, fps::Component)

public:
    // Never scales or fades.
    bool isStatic = false;
    float NormalScaleAmount = 50;
    float OnFireScaleAmount = 75;
    float OnAimScaleAmount = 35;

    void SetActive(bool active);
};

struct WeaponCrosshair {
    FPS_RECORD(WeaponCrosshair)
    GunType gunType = GunType::Machinegun;
    fps::Ref<kx_UCrosshairInfo> crosshair;
};

// The crosshair: widens on each shot, narrows while aiming, shrinks while
// crouching and fades out while aiming; its look follows the held weapon.
class kx_Crosshair : public kx_CrosshairBase {
    FPS_TYPE(kx_Crosshair, kx_CrosshairBase)

public:
    bool fadeOnAim = true;
    float ScaleLerp = 5;
    float OnFireScaleRate = 0.1f;
    float OnCrouchReduce = 8;
    // The hit marker: grows to IncreaseAmount along its curves over Duration seconds.
    float Duration = 1;
    float IncreaseAmount = 25;
    fps::Color HitMarkerColor{1, 1, 1, 1};
    fps::FloatCurve hitScaleCurve = fps::FloatCurve::EaseInOut(0, 0, 1, 1);
    fps::FloatCurve hitAlphaCurve = fps::FloatCurve::EaseInOut(0, 1, 1, 0);
    fps::Ref<kx_UCrosshairInfo> genericCrosshair;
    std::vector<WeaponCrosshair> weaponCrosshairs;
    fps::Ref<fps::RectTransform> RootContent;
    fps::Ref<fps::RectTransform> HitMarkerRoot;

    fps::Vector2 InitSizeDelta{};
    bool isAim = false;
    // World Euler angles of RootContent at creation, degrees.
    fps::Vector3 InitialRotation{};
    float lastTimeFire = 0;
    fps::Vector2 defaultHitSize{};
    float hitDuration = 0;
    PlayerState playerState = PlayerState::Idle;

    void OnAim(bool aiming) override;
    void OnFire() override;
    void OnHit() override;
    void SetupCrosshairForWeapon(GunType gunType) override;
    using kx_CrosshairBase::SetupCrosshairForWeapon;
    void AllowFade(bool allow) override { m_allowFade = allow; }
    void Reset();
    void OnFrameTick() override;

    kx_UCrosshairInfo* GetCrosshair();
    bool Interactable();
    // Opacity of the crosshair's graphics, 0 to 1.
    float Alpha() const { return alpha_; }
    // Opacity of the hit marker's graphics, 0 to 1.
    float HitAlpha() const { return hitAlpha_; }

protected:
    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    fps::Vector2 CrouchVector() const;
    void ApplyAlpha();
    void ApplyHitAlpha(float alpha);
    fps::Routine OnHitMarker();

    fps::Ref<kx_UCrosshairInfo> m_currentCrosshair;
    bool m_allowFade = true;
    float alpha_ = 1;
    // The graphics under RootContent and their own opacity.
    std::vector<std::pair<fps::Ref<fps::Image>, float>> graphics_;
    std::vector<std::pair<fps::Ref<fps::Image>, float>> hitGraphics_;
    float hitAlpha_ = 0;
    fps::RoutineId hitRoutine_ = 0;
    fps::CallbackToken deathToken_ = 0;
    fps::CallbackToken stateToken_ = 0;
    fps::CallbackToken hitToken_ = 0;
};
