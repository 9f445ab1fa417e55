#pragma once

#include "fpskit/weapon/kx_CustomGunBase.h"

// The launcher's trigger: one round per pull, from the pool or as a copy of
// the weapon's round template; each round carries the blast radius.
class kx_GrenadeLauncher : public kx_CustomGunBase {
    FPS_TYPE(kx_GrenadeLauncher, kx_CustomGunBase)
public:
    float explosionRadious = 10;
    fps::Ref<kx_Gun> FPWeapon;

    void Initialitate(kx_Gun* gun) override;
    void OnFireDown() override;
    // A launcher does not fire while the trigger is held.
    void OnFire() override {}
};
