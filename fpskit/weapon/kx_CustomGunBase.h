#pragma once

#include "fpskit/core/kx_Behaviour.h"

class kx_Gun;

// A behaviour that takes over a weapon's trigger (the grenade launcher).
class kx_CustomGunBase : public kx_Behaviour {
    FPS_TYPE(kx_CustomGunBase, kx_Behaviour)
public:
    // Called once, when the weapon is made.
    virtual void Initialitate(kx_Gun* gun) = 0;
    // A trigger pull, in place of the weapon's single fire.
    virtual void OnFireDown() = 0;
    // Every frame the trigger is held, in place of the weapon's held fire.
    virtual void OnFire() = 0;
};
