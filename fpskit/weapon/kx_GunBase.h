#pragma once

#include "fpskit/core/kx_Behaviour.h"
#include "fpskit/core/kx_GunInfo.h"

// What the HUD and the weapon manager see of any weapon.
class kx_GunBase : public kx_Behaviour {
    FPS_TYPE(kx_GunBase, kx_Behaviour)
public:
    enum class FireType : std::int32_t { Undefined = 0, Auto = 1, Single = 2, Semi = 3 };

    // The weapon's copy of its catalogue entry (the catalogue itself stays read-only).
    kx_GunInfo Info;
    int GunID = 0;

    int bulletsLeft() const { return _bulletLeft; }
    // Raises the hub's ammunition update with the new count.
    void SetBulletsLeft(int count);
    bool isAiming = false;
    bool isFiring = false;

    virtual FireType GetFireType() = 0;

protected:
    int _bulletLeft = 0;
};
