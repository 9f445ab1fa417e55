/*
 * Registers the kit's weapon types with the engine's reflection, from hit boxes and bullets to
 * guns, loadouts and their UI bases. Engine audio and render types go first, then the kit's own.
 * The fields and operations a type exposes are listed in its Reflect method; the two defined here
 * are empty.
 */
#include "fpskit/weapon/KitWeaponTypes.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Reflection.h"
#include "engine/render/RenderTypes.h"
#include "fpskit/weapon/OtherPlayerAnimation.h"
#include "fpskit/weapon/kx_Bullet.h"
#include "fpskit/weapon/kx_CrosshairBase.h"
#include "fpskit/weapon/kx_CustomGunBase.h"
#include "fpskit/weapon/kx_GrenadeLauncher.h"
#include "fpskit/weapon/kx_Gun.h"
#include "fpskit/weapon/kx_GunManager.h"
#include "fpskit/weapon/kx_HitBoxBase.h"
#include "fpskit/weapon/kx_HitBoxManager.h"
#include "fpskit/weapon/kx_PlayerClassLoadout.h"
#include "fpskit/weapon/kx_Recoil.h"
#include "fpskit/weapon/kx_WeaponAnimationBase.h"
#include "fpskit/weapon/kx_WeaponFX.h"

void RegisterKitWeaponTypes() {
    // The weapon's sounds and effects are engine types its templates name.
    fps::RegisterAudioTypes();
    fps::RegisterRenderTypes();
    fps::Register<HitBoxInfo>();
    fps::Register<kx_HitBoxBase>();
    fps::Register<kx_HitBox>();
    fps::Register<kx_HitBoxManager>();
    // The base goes ahead of kx_Bullet, which derives from it.
    fps::Register<kx_ProjectileBase>();
    fps::Register<kx_Bullet>();
    fps::Register<OtherPlayerAnimation>();
    fps::Register<kx_WeaponFXBase>();
    fps::Register<kx_WeaponFX>();
    fps::Register<kx_WeaponAnimationBase>();
    fps::Register<kx_GunBase>();
    fps::Register<kx_CustomGunBase>();
    fps::Register<kx_Gun>();
    fps::Register<kx_GrenadeLauncher>();
    fps::Register<kx_PlayerClassLoadout>();
    fps::Register<kx_GunManager>();
    fps::Register<kx_Recoil>();
    fps::Register<kx_CrosshairBase>();
    fps::Register<kx_EquippedWeaponUIBase>();
    fps::Register<kx_WeaponLoadoutUIBase>();
}
// An empty body: the type is known to reflection but exposes no fields or operations of its own.
void kx_WeaponAnimationBase::Reflect(fps::TypeBuilder<kx_WeaponAnimationBase>&) {}
void kx_CustomGunBase::Reflect(fps::TypeBuilder<kx_CustomGunBase>&) {}
