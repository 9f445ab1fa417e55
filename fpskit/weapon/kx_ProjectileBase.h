#pragma once

#include "fpskit/core/kx_Behaviour.h"

struct BulletData;

// Anything a weapon launches: kit bullets and thrown or fired projectiles.
class kx_ProjectileBase : public kx_Behaviour {
    FPS_TYPE(kx_ProjectileBase, kx_Behaviour)
public:
    // `data` is the weapon's record; it stays the weapon's and is read during the flight.
    virtual void InitProjectile(const BulletData& data) = 0;
};
