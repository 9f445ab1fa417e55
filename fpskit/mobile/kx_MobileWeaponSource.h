#pragma once

// What the on-screen weapon arrows need of the local player's weapon
// manager; the weapon manager implements it.
class kx_MobileWeaponSource {
public:
    virtual ~kx_MobileWeaponSource() = default;
    // Equips the next (previous) weapon and returns its index in the equipped list.
    virtual int SwitchNext() = 0;
    virtual int SwitchPrevious() = 0;
    // The catalogue id of the equipped weapon at `index`, or -1.
    virtual int EquippedGunID(int index) const = 0;
    // The catalogue id of the weapon in hand, or -1 without one.
    virtual int CurrentGunID() const = 0;
};
