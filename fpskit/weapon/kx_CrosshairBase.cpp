#include "fpskit/weapon/kx_CrosshairBase.h"

#include "engine/core/SceneInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "fpskit/weapon/kx_GunBase.h"

void kx_CrosshairBase::Reflect(fps::TypeBuilder<kx_CrosshairBase>& b) {
    b.Field("Block", &kx_CrosshairBase::Block);
}

void kx_CrosshairBase::SetupCrosshairForWeapon(kx_GunBase* weapon) {
    if (weapon) SetupCrosshairForWeapon(weapon->Info.Type);
}

namespace {
// Weapons ask every frame; a level without the display must not pay a scene
// search each time, so a miss is searched again only once components change.
constexpr fps::SceneInstanceOptions kAskedEveryFrame{.searchAgainOnlyWhenComponentsChange = true};
}  // namespace

kx_CrosshairBase* kx_CrosshairBase::Instance() {
    return fps::SceneInstance<kx_CrosshairBase, kAskedEveryFrame>::Get();
}

void kx_EquippedWeaponUIBase::Reflect(fps::TypeBuilder<kx_EquippedWeaponUIBase>&) {}

kx_EquippedWeaponUIBase* kx_EquippedWeaponUIBase::Instance() {
    return fps::SceneInstance<kx_EquippedWeaponUIBase, kAskedEveryFrame>::Get();
}

void kx_WeaponLoadoutUIBase::Reflect(fps::TypeBuilder<kx_WeaponLoadoutUIBase>&) {}

kx_WeaponLoadoutUIBase* kx_WeaponLoadoutUIBase::Instance() {
    return fps::SceneInstance<kx_WeaponLoadoutUIBase, kAskedEveryFrame>::Get();
}
