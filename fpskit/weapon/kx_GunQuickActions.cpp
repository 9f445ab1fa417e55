// The knife and the grenade of kx_Gun, and the quick strike and throw the
// weapon manager asks for between two shots of the main weapon.
#include "fpskit/weapon/kx_Gun.h"

#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_Tags.h"
#include "fpskit/match/kx_GameManager.h"
#include "fpskit/misc/kx_ObjectPoolingBase.h"
#include "fpskit/player/kx_PlayerParts.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/weapon/DamageData.h"
#include "fpskit/weapon/SurfaceRotation.h"
#include "fpskit/weapon/kx_CrosshairBase.h"
#include "fpskit/weapon/kx_GunInternal.h"
#include "fpskit/weapon/kx_GunManager.h"
#include "fpskit/weapon/kx_ProjectileBase.h"
#include "fpskit/weapon/kx_Recoil.h"
#include "fpskit/weapon/kx_WeaponAnimationBase.h"

using fps::Quaternion;
using fps::Vector3;
using kx_gun_detail::Now;

// ---- knife --------------------------------------------------------------------------

float kx_Gun::KnifeFire(bool quickFire) {
    fps::Log::Debug("KnifeFire");
    OpenRateGate();
    // The clock is read once, so the loop runs only while nextFireTime is behind this moment and
    // ends once a strike has carried it to t or later.
    const double t = Now();
    float result = 0;
    while (nextFireTime < t) {
        isFiring = alreadyKnife = true;
        // Runs beside the strike. isFiring is already cleared at the bottom of this pass, but
        // alreadyKnife stays set until this routine's half second is over.
        StartRoutine(KnifeSendFire());
        // The blow is aimed from the player's camera; without one, the weapon's own position and
        // forward axis stand in.
        fps::Transform* camT = PlayerCamera ? &PlayerCamera->GetTransform() : &GetTransform();
        auto* refs = References();
        float extra = refs && refs->cameraRay ? refs->cameraRay->ExtraRayDistance : 0;
        if (fps::Physics::Raycast(camT->Position(), camT->Forward(), hit,
                                  static_cast<float>(Info.Range) + extra, fps::kAllLayers)) {
            fps::SceneObject& o = hit.transform->Owner();
            DamageData d;
            d.Damage = Info.Damage;
            d.Cause = DamageCause::Player;
            // Direction carries the weapon's world position here, not a unit vector, so a receiver
            // has to work out the heading from it and HitPoint.
            d.Direction = GetTransform().Position();
            d.GunID = GunID;
            d.ActorViewID = kx_GameManager::LocalPlayerViewID;
            d.HitPoint = hit.point;
            d.HasHitPoint = true;
            // A tagged body part bleeds even when it has no damage receiver, with the effect
            // turned so that its up axis follows the surface normal. Other objects only take
            // damage, and only for them is VantaActor filled in.
            if (o.CompareTag(kBodyPartTag)) {
                if (auto* target = o.GetComponent<IVantaDamageable>()) target->ReceiveDamage(d);
                if (auto* pool = kx_ObjectPoolingBase::Instance())
                    pool->Instantiate("blood", hit.point,
                                      FromToRotation(Vector3::Up(), hit.normal));
            } else if (auto* target = o.GetComponent<IVantaDamageable>()) {
                if (auto* gm = kx_GameManager::Instance()) d.VantaActor = gm->LocalActor;
                target->ReceiveDamage(d);
            }
        }
        auto* a = Anim();
        result = a ? a->PlayFire(quickFire ? kx_WeaponAnimationBase::QuickFire
                                           : kx_WeaponAnimationBase::None)
                   : 0;
        ShotCommons();
        if (auto* crosshair = kx_CrosshairBase::Instance()) crosshair->OnFire();
        isFiring = false;
        kx_EventHandler::DispatchLocalPlayerFire(GunID);
    }
    // Zero when the rate gate let no strike through or there is no animation. QuickMeleeSequence
    // waits for this long, so it then moves on with no delay.
    return result;
}

fps::Routine kx_Gun::KnifeSendFire() {
    co_await fps::WaitSeconds{0.5f};
    isFiring = false;
    alreadyKnife = false;
}

// ---- grenade ------------------------------------------------------------------------

void kx_Gun::GrenadeFire(bool fastFire) {
    fps::Log::Info("GrenadeFire");
    // grenadeFired is held from the accepted request until FireOneProjectile clears it, so
    // repeated input during the wind-up cannot start a second throw.
    if (grenadeFired) return;
    // nextFireTime already includes one FireRate, and this test asks for another. With FireRate 1,
    // a throw started at 10 sets nextFireTime to 11, and the next one is accepted only after 12.
    if (!(Now() - nextFireTime > Info.FireRate)) return;
    // An empty hand with grenades in reserve turns the request into a reload. A quick throw skips
    // this because FastGrenadeSequence settles the count from the reserve afterwards.
    if (!fastFire && bulletsLeft() <= 0 && numberOfClips > 0) {
        Reload(1);
        return;
    }
    isFiring = grenadeFired = true;
    // With ThrowByAnimation only the animation starts here and no projectile is released.
    // grenadeFired stays set until a ThrowGrenade call reaches FireOneProjectile.
    if (!ThrowByAnimation) {
        StartRoutine(ThrowGrenadeRoutine(fastFire, true));
    } else {
        nextFireTime = Now() + Info.FireRate;
        if (auto* a = Anim())
            a->PlayFire(fastFire ? kx_WeaponAnimationBase::QuickFire
                                 : kx_WeaponAnimationBase::None);
    }
}

// Mind the argument order: the routine takes the quick flag first and the delay flag second, the
// reverse of this method.
void kx_Gun::ThrowGrenade(bool withDelay, bool quick) {
    StartRoutine(ThrowGrenadeRoutine(quick, withDelay));
}

// Winds up if asked, releases one projectile, pays for it from the hand, then reloads or hands the
// weapon back. Without the delay it plays no fire animation and leaves nextFireTime alone, which
// suits a throw whose animation is already running.
fps::Routine kx_Gun::ThrowGrenadeRoutine(bool fastFire, bool useDelay) {
    float animLength = 0;
    if (useDelay) {
        nextFireTime = Now() + Info.FireRate;
        if (auto* a = Anim())
            animLength = a->PlayFire(fastFire ? kx_WeaponAnimationBase::QuickFire
                                              : kx_WeaponAnimationBase::None);
        // A quick throw also waits out the AimFire animation. With DelayFire 0.5 and an AimFire of
        // 0.8, the release comes after 1.3 seconds.
        float extra = 0;
        if (fastFire && Anim())
            extra = Anim()->GetAnimationDuration(
                kx_WeaponAnimationBase::WeaponAnimationType::AimFire, {});
        co_await fps::WaitSeconds{DelayFire + extra};
    }
    // A random axis scaled to a fixed length of 10, so throws differ in the direction of their
    // spin but not in its speed.
    Vector3 angular{fps::Random::Range(-1.0f, 1.0f), fps::Random::Range(-1.0f, 1.0f),
                    fps::Random::Range(-1.0f, 1.0f)};
    FireOneProjectile(angular.Normalized() * 10);
    SetBulletsLeft(bulletsLeft() - 1);
    UpdateUI();
    if (auto* refs = References())
        if (auto* recoil = refs->recoil.Get()) recoil->SetRecoil({WeaponRecoil(), RecoilSpeed});
    PlayShotSound();
    isFiring = false;
    // The objects standing for the loaded grenade vanish with the last one; DoReload shows them
    // again.
    if (bulletsLeft() <= 0)
        for (auto& o : OnAmmoLauncher)
            if (o) o->SetActive(false);
    // A quick throw stops here because FastGrenadeSequence refills the hand and puts the weapon
    // away itself. A reload started here would take from the reserve as well.
    if (fastFire || !AutoReload) co_return;
    // Lets the rest of the throw animation play out: with a length of 1.2 and DelayFire 0.5,
    // another 0.7 seconds.
    if (useDelay && animLength > DelayFire) co_await fps::WaitSeconds{animLength - DelayFire};
    if (bulletsLeft() > 0) co_return;
    if (numberOfClips > 0) {
        Reload(0);
    } else if (auto* refs = References()) {
        // Hand and reserve are both empty, so the manager is told to deal with the spent weapon.
        if (auto* manager = refs->gunManager.Get()) manager->OnReturnWeapon();
    }
}

void kx_Gun::FireOneProjectile(Vector3 angular) {
    BuildBulletData();
    fps::SceneObject* t = grenade.Get();
    if (t) {
        Vector3 at = muzzlePoint ? muzzlePoint->Position() : GetTransform().Position();
        fps::Transform* holder = GetTransform().Parent();
        // The rotation comes from the parent, which leaves the weapon's own local rotation out of
        // the projectile's launch.
        Quaternion rot = holder ? holder->Rotation() : GetTransform().Rotation();
        fps::SceneObject& copy = GetWorld().Instantiate(*t, at, rot);
        if (auto* body = copy.GetComponent<fps::RigidBody>()) body->SetAngularVelocity(angular);
        if (auto* p = copy.GetComponent<kx_ProjectileBase>()) p->InitProjectile(BulletSettings);
    }
    // Latch and counter change even if no grenade object is set. FastGrenadeSequence watches both:
    // the latch to know the release is over, the counter to know that it happened.
    grenadeFired = false;
    ++m_projectilesThrown;
    kx_EventHandler::DispatchLocalPlayerFire(GunID);
}

// ---- quick actions ------------------------------------------------------------------

void kx_Gun::QuickMelee(std::function<void()> callback) {
    // The callback is moved into the routine's by-value parameter, so it lives as long as the
    // routine and not just for this call.
    StartRoutine(QuickMeleeSequence(std::move(callback)));
}

fps::Routine kx_Gun::QuickMeleeSequence(std::function<void()> callback) {
    float t = KnifeFire(true);
    co_await fps::WaitSeconds{t};
    // The callback runs while the weapon is still active. Hiding comes last because it disables
    // the weapon this routine is running on.
    if (callback) callback();
    HideAfterQuickAction();
}

void kx_Gun::FastGrenadeFire(std::function<void()> callback) {
    StartRoutine(FastGrenadeSequence(std::move(callback)));
}

fps::Routine kx_Gun::FastGrenadeSequence(std::function<void()> callback) {
    float wait = 0;
    // Time for AimFire and TakeIn together; with no animation component it stays zero and only the
    // wait for the release remains.
    if (auto* a = Anim())
        wait = a->GetAnimationDuration(kx_WeaponAnimationBase::WeaponAnimationType::AimFire, {}) +
               a->GetAnimationDuration(kx_WeaponAnimationBase::WeaponAnimationType::TakeIn, {});
    // GrenadeFire can refuse without saying so, so a rise in this counter is the only proof that a
    // grenade left the hand.
    const int before = m_projectilesThrown;
    GrenadeFire(true);
    co_await fps::WaitSeconds{wait};
    // The release waits DelayFire, which may outlast the draw: putting the
    // weapon away before it would kill the throw and leave grenadeFired set.
    while (grenadeFired && IsActiveAndEnabled())
        co_await fps::WaitFrame{};
    // The throw took one from the hand, and this puts one back from the reserve. With 1 in hand
    // and 3 in reserve, the throw leaves 0 and 3, the refill 1 and 2. With an empty reserve the
    // hand stays at 0, and with infinite ammunition the reserve is not charged.
    if (m_projectilesThrown > before && numberOfClips > 0) {
        SetBulletsLeft(bulletsLeft() + 1);
        if (!HaveInfinityAmmo) numberOfClips -= 1;
        UpdateUI();
    }
    // Called even when the throw was refused, so the caller gets its turn back either way.
    if (callback) callback();
    HideAfterQuickAction();
}

void kx_Gun::HideAfterQuickAction() {
    // Stopping the routines through the disable step clears their flags, so
    // the weapon can strike or throw again the next time it is drawn.
    DisableWeapon(true);
    Owner().SetActive(false);
}
