/*
 * Finds the scene's crosshair, equipped-weapon readout and loadout strip through SceneInstance,
 * and sets the crosshair up for a weapon by passing on its gun type.
 */
#include "fpskit/weapon/kx_CrosshairBase.h"

#include "engine/core/SceneInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "fpskit/weapon/kx_GunBase.h"

void kx_CrosshairBase::Reflect(fps::TypeBuilder<kx_CrosshairBase>& b) {
    b.Field("Block", &kx_CrosshairBase::Block);
}

// A null weapon leaves the crosshair as it was. The catalogue type counts here, not the fire mode
// the player has switched to.
void kx_CrosshairBase::SetupCrosshairForWeapon(kx_GunBase* weapon) {
    if (weapon) SetupCrosshairForWeapon(weapon->Info.Type);
}

kx_CrosshairBase* kx_CrosshairBase::Instance() {
    return fps::SceneInstance<kx_CrosshairBase>::Get();
}

void kx_EquippedWeaponUIBase::Reflect(fps::TypeBuilder<kx_EquippedWeaponUIBase>&) {}

kx_EquippedWeaponUIBase* kx_EquippedWeaponUIBase::Instance() {
    return fps::SceneInstance<kx_EquippedWeaponUIBase>::Get();
}

void kx_WeaponLoadoutUIBase::Reflect(fps::TypeBuilder<kx_WeaponLoadoutUIBase>&) {}

kx_WeaponLoadoutUIBase* kx_WeaponLoadoutUIBase::Instance() {
    return fps::SceneInstance<kx_WeaponLoadoutUIBase>::Get();
}
