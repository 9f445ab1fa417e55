#pragma once

#include "engine/core/CallbackList.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsTypes.h"
#include "fpskit/core/kx_Behaviour.h"

namespace fps {
class Camera;
class Image;
class SceneObject;
}  // namespace fps
struct kx_GunInfo;

// Fires for the player when the crosshair has rested on an enemy for a
// moment (phones). The weapon asks Fire() every frame while automatic fire
// is on.
class kx_AutoWeaponFire : public kx_Behaviour {
    FPS_TYPE(kx_AutoWeaponFire, kx_Behaviour)

public:
    float WaitToFireTime = 1.0f;
    float ViewRange = 50;
    float SniperRangeMultiplier = 3.0f;
    fps::Ref<fps::SceneObject> BarUI;
    fps::Ref<fps::Image> BarImage;
    fps::Ref<fps::Camera> PlayerCamera;
    fps::RaycastHit Ray;
    bool HitSome = false;
    float waitTime = 0;
    const kx_GunInfo* ActualGun = nullptr;
    float LastOverTime = 0;

    static kx_AutoWeaponFire* Instance();

    // True when the weapon must fire this frame.
    bool Fire();

protected:
    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Reset();
    void ShowBar(bool show);

    fps::CallbackToken spawnToken_ = 0, deathToken_ = 0, weaponToken_ = 0;
};
