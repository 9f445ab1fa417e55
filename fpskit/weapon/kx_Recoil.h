#pragma once

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "fpskit/player/kx_PlayerParts.h"

class kx_PlayerReferences;
class kx_Gun;
class MouseLook;

// One kick of the view.
struct RecoilData {
    float Amount = 0;
    float Speed = 0;
};

// Kicks the view upward on every shot and brings it back: by turning a pivot
// above the camera (coming back by itself), or through the mouse look's
// vertical offset.
class kx_Recoil : public kx_RecoilBase {
    FPS_TYPE(kx_Recoil, kx_RecoilBase)
public:
    float MaxRecoil = 5;  // degrees
    bool AutomaticallyComeBack = true;
    fps::Ref<fps::Transform> m_Transform;
    fps::Vector3 RecoilRot;  // rest Euler angles, degrees
    // Current pitch offset, degrees (positive: the view raised).
    float Recoil = 0;
    float RecoilSpeed = 2;  // per second
    bool wasFiring = false;
    float lerpRecoil = 0;
    fps::Ref<kx_PlayerReferences> playerReferences;
    // The pitch offset last handed to the mouse look when the recoil does not
    // come back by itself (degrees, negative: raised).
    float verticalOffset = 0;

    void SetRecoil(const RecoilData& data) override;
    void OnFrameTick() override;
    // Whether the player's weapon is firing now; the current weapon of the
    // weapon manager when there is one, else the player's own active weapon.
    bool CurrentWeaponFiring();

protected:
    void OnStart() override;

private:
    // The mouse look of the player's controller; null without one.
    MouseLook* Look();
    void SetVerticalOffset(float offset);
    void CombineVerticalOffset();
    fps::Ref<kx_Gun> m_weapon;
};
