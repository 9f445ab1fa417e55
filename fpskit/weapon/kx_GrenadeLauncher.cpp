/*
 * Fires the launcher's rounds in place of the weapon's own fire code. A pull passes the rate gate,
 * takes a round from the pool or copies the template, hands it the weapon's bullet settings, then
 * does the weapon's bookkeeping: sound, animation, flash, magazine, recoil, readout and reload.
 * The launcher keeps only the blast radius and a reference to the weapon, whose state it changes
 * directly.
 */
#include "fpskit/weapon/kx_GrenadeLauncher.h"

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/misc/kx_ObjectPoolingBase.h"
#include "fpskit/player/kx_PlayerParts.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/weapon/kx_Gun.h"
#include "fpskit/weapon/kx_ProjectileBase.h"
#include "fpskit/weapon/kx_Recoil.h"
#include "fpskit/weapon/kx_WeaponAnimationBase.h"

void kx_GrenadeLauncher::Reflect(fps::TypeBuilder<kx_GrenadeLauncher>& b) {
    b.Field("explosionRadious", &kx_GrenadeLauncher::explosionRadious)
        .Field("FPWeapon", &kx_GrenadeLauncher::FPWeapon);
}

void kx_GrenadeLauncher::Initialitate(kx_Gun* gun) {
    FPWeapon.Reset(gun);
}

void kx_GrenadeLauncher::OnFireDown() {
    kx_Gun* gun = FPWeapon.Get();
    if (!gun || !gun->FireRatePassed()) return;
    // Stamped before the round exists, so a pull that yields no round moves it too.
    gun->nextFireTime = fps::Time::Now();
    fps::Transform* muzzle = gun->muzzlePoint.Get();
    // The round starts at the muzzle but takes the camera's rotation, so it leaves along the
    // player's view. The weapon's own transform stands in for either.
    fps::Vector3 at = muzzle ? muzzle->Position() : gun->GetTransform().Position();
    fps::Camera* cam = gun->PlayerCamera.Get();
    fps::Quaternion rot = cam ? cam->GetTransform().Rotation() : gun->GetTransform().Rotation();
    fps::SceneObject* round = nullptr;
    if (gun->bulletInstanceMethod == kx_Gun::BulletInstanceMethod::Pooled) {
        if (auto* pool = kx_ObjectPoolingBase::Instance())
            round = pool->Instantiate(gun->BulletName, at, rot);
    } else if (fps::SceneObject* t = gun->bulletTemplate.Get()) {
        round = &GetWorld().Instantiate(*t, at, rot);
    }
    // Without a round nothing below runs: no sound, no recoil and no ammunition spent.
    if (!round) return;
    // The order matters: the radius goes in after the build and before InitProjectile receives the
    // settings.
    gun->BuildBulletData();
    // The impact-force field carries the blast radius to the round.
    gun->BulletSettings.ImpactForce = explosionRadious;
    if (auto* p = round->GetComponent<kx_ProjectileBase>()) p->InitProjectile(gun->BulletSettings);
    gun->PlayShotSound();
    if (auto* a = gun->Anim()) a->PlayFire(kx_WeaponAnimationBase::Aiming);
    if (auto* flash = gun->muzzleFlash.Get()) flash->Play(true);
    // The magazine is not checked here, so the caller must come with a round left.
    gun->SetBulletsLeft(gun->bulletsLeft() - 1);
    if (auto* refs = gun->References())
        if (auto* recoil = refs->recoil.Get())
            recoil->SetRecoil({gun->WeaponRecoil(), gun->RecoilSpeed});
    gun->UpdateUI();
    // Firing the last round takes the count from 1 to 0 and starts a reload, if AutoReload is on
    // and the reserve is not empty.
    if (gun->bulletsLeft() < 1 && gun->numberOfClips > 0 && gun->AutoReload) gun->Reload(1);
    kx_EventHandler::DispatchLocalPlayerFire(gun->GunID);
}
