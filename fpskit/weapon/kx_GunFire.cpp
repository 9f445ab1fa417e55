// The fire modes of kx_Gun: the trigger's gates, single, rate-limited,
// shotgun and burst fire, the bullet's data and where it leaves from, the
// shot's sound and effects, and the alert that tells the AI a shot was heard.
#include "fpskit/weapon/kx_Gun.h"

#include <algorithm>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_GameControllerContract.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/match/kx_GameManager.h"
#include "fpskit/misc/kx_ObjectPoolingBase.h"
#include "fpskit/player/kx_PlayerParts.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/weapon/OtherPlayerAnimation.h"
#include "fpskit/weapon/kx_CrosshairBase.h"
#include "fpskit/weapon/kx_CustomGunBase.h"
#include "fpskit/weapon/kx_GunInternal.h"
#include "fpskit/weapon/kx_GunManager.h"
#include "fpskit/weapon/kx_ProjectileBase.h"
#include "fpskit/weapon/kx_Recoil.h"
#include "fpskit/weapon/kx_WeaponAnimationBase.h"
#include "fpskit/weapon/kx_WeaponFX.h"

using fps::Quaternion;
using fps::Vector3;
using kx_gun_detail::FrameTime;
using kx_gun_detail::Now;

namespace {
const char* TypeName(GunType t) {
    switch (t) {
        case GunType::Shotgun:
            return "Shotgun";
        case GunType::Machinegun:
            return "Machinegun";
        case GunType::Sniper:
            return "Sniper";
        case GunType::Pistol:
            return "Pistol";
        case GunType::Burst:
            return "Burst";
        case GunType::Grenade:
            return "Grenade";
        case GunType::Knife:
            return "Knife";
        case GunType::Launcher:
            return "Launcher";
    }
    // Reached only by a value outside the listed types.
    return "Unknown";
}
}  // namespace

// ---- the trigger's gates and the fire mode --------------------------------------

bool kx_Gun::FireWhileRun() const {
    auto* refs = const_cast<kx_Gun*>(this)->References();
    auto* fpc = refs ? refs->firstPersonController.Get() : nullptr;
    // Without a player controller there is nobody running, so firing is allowed.
    return !fpc || fpc->State != PlayerState::Running;
}

// Covers ammunition, permission, reload and running, but not the fire rate. The rate is kept by
// nextFireTime in the fire modes, which ask this again before each further shot they owe.
bool kx_Gun::CanFire() const {
    return bulletsLeft() > 0 && m_canFire && !isReloading && FireWhileRun();
}

bool kx_Gun::FireRatePassed() const {
    return Now() - nextFireTime > Info.FireRate;
}

// Unlike CanFire, this ignores reloading and running, and asks for the fire rate instead.
bool kx_Gun::AllowQuickFire() const {
    return m_AllowQuickFire && bulletsLeft() > 0 && FireRatePassed();
}

// Types without a case of their own, such as Shotgun, Sniper and Launcher, are reported as Single.
// Each call also writes a log line.
kx_GunBase::FireType kx_Gun::GetFireType() {
    fps::Log::Info(std::string("WeaponType ") + TypeName(m_fireType));
    switch (m_fireType) {
        case GunType::Machinegun:
            return FireType::Auto;
        case GunType::Burst:
            return FireType::Semi;
        case GunType::Knife:
            return FireType::Undefined;
        default:
            return FireType::Single;
    }
}

// Steps through Burst, Pistol and Machinegun in that order and passes over a mode the weapon does
// not allow. From Burst with only CanAuto set the result is Machinegun. If no other mode is
// allowed the type stays, yet the readout is refreshed and the sound played all the same. Other
// weapon types leave at once with neither.
void kx_Gun::SwitchFireMode() {
    GunType t = m_fireType;
    switch (t) {
        case GunType::Burst:
            if (CanSingle)
                t = GunType::Pistol;
            else if (CanAuto)
                t = GunType::Machinegun;
            break;
        case GunType::Pistol:
            if (CanAuto)
                t = GunType::Machinegun;
            else if (CanSemi)
                t = GunType::Burst;
            break;
        case GunType::Machinegun:
            if (CanSemi)
                t = GunType::Burst;
            else if (CanSingle)
                t = GunType::Pistol;
            break;
        default:
            return;
    }
    // Has to be stored first, because GetFireType reads m_fireType and the readout would otherwise
    // show the old mode.
    m_fireType = t;
    const FireType fireType = GetFireType();
    if (auto* readout = kx_EquippedWeaponUIBase::Instance())
        readout->SetFireType(static_cast<int>(fireType));
    if (auto* manager = Manager()) manager->PlaySound(0);
}

void kx_Gun::CancelFiring() {
    isFiring = false;
}

// ---- fire modes ---------------------------------------------------------------------

void kx_Gun::OnFire() {
    if (!m_enable) return;
    // The fire button works once the match has started.
    if (auto* manager = Manager(); manager && !manager->isGameStarted) return;
    fps::Log::Debug(CanFire() ? "OnFire True" : "OnFire False");
    if (bulletsLeft() <= 0 && !isReloading) PlayEmptyClick();
    // A shotgun or sniper may break off its reload to shoot, provided a round is already in.
    // CanFire is asked again below, after the cancel, since it refuses while isReloading is set.
    if (isReloading && (m_fireType == GunType::Shotgun || m_fireType == GunType::Sniper)) {
        if (bulletsLeft() <= 0) return;
        CancelReloading();
    }
    if (CanFire()) SingleFire();
}

// Handles one press of the trigger. The alert goes out first, then a custom weapon, if there is
// one, takes over completely and the built-in modes are skipped. A Machinegun does nothing here
// because LoopFire serves it.
void kx_Gun::SingleFire() {
    SendAlert();
    fps::Log::Debug("SingleFire");
    if (auto* custom = customWeapon.Get()) {
        custom->OnFireDown();
        return;
    }
    switch (m_fireType) {
        case GunType::Shotgun:
            ShotgunFire();
            break;
        case GunType::Sniper:
            RateLimitedFire(true);
            break;
        case GunType::Pistol:
            RateLimitedFire(false);
            break;
        case GunType::Burst:
            // The flag stays set through the pause after a burst, so pressing again during that
            // time does not start a second routine.
            if (!isBursting) StartRoutine(BurstFire());
            break;
        case GunType::Grenade:
            if (!grenadeFired) GrenadeFire(false);
            break;
        case GunType::Knife:
            if (!alreadyKnife) KnifeFire(false);
            break;
        case GunType::Machinegun:
        case GunType::Launcher:
            break;
    }
}

void kx_Gun::LoopFire() {
    fps::Log::Debug("LoopFire");
    SendAlert();
    // Sustained fire belongs to Machinegun alone, and that holds for custom weapons as well.
    if (m_fireType != GunType::Machinegun) return;
    if (auto* custom = customWeapon.Get())
        custom->OnFire();
    else
        RateLimitedFire(false);
}

// Forgets time spent idle, which the firing loops would otherwise pay out as shots. With a rate of
// 0.1 s, a time of 10.0 and nextFireTime at 9.5, about five shots would be owed. Moving it to one
// frame before now leaves a single shot due, after which the next waits for the rate.
void kx_Gun::OpenRateGate() {
    double t = Now();
    if (nextFireTime < t - Info.FireRate) nextFireTime = t - FrameTime();
}

// Fires whatever is due up to now. The loop ends because ShotCommons moves nextFireTime forward
// and takes a round on each pass, so that call must stay inside it.
void kx_Gun::RateLimitedFire(bool sniper) {
    fps::Log::Debug(sniper ? "SniperFire" : "MachineGunFire");
    OpenRateGate();
    const double t = Now();
    // A long frame fires the shots it owes, but never more than the magazine holds.
    while (nextFireTime < t && CanFire()) {
        FireOneShot();
        if (sniper) {
            StartRoutine(FollowUpSound());
            if (auto* manager = Manager())
                if (auto* head = manager->HeadAnimator()) head->Play("Sniper", 0, 0);
            PlayFire(false);
        } else {
            PlayFire(isAiming);
        }
        ShotCommons();
        PlayFX();
        // The sniper's value is longer by delayForSecondFireSound, the wait used in FollowUpSound:
        // 0.5 gives 0.7 where other types pass 0.2.
        if (bulletsLeft() <= 0 && numberOfClips > 0 && AutoReload)
            Reload(sniper ? delayForSecondFireSound + 0.2f : 0.2f);
    }
}

void kx_Gun::ShotgunFire() {
    fps::Log::Debug("ShotgunFire");
    OpenRateGate();
    const double t = Now();
    m_pellets = 0;
    while (nextFireTime < t && CanFire()) {
        // All pellets leave on one round: with pelletsPerShot at 8, FireOneShot runs eight times
        // and ShotCommons once. The test comes after the shot, so even a count of zero sends one
        // pellet.
        do {
            FireOneShot();
            ++m_pellets;
        } while (m_pellets < pelletsPerShot);
        if (SoundReloadByAnim)
            PlayShotSound();
        else
            StartRoutine(FollowUpSound());
        PlayFire(false);
        ShotCommons();
        PlayFX();
        if (bulletsLeft() <= 0 && numberOfClips > 0 && AutoReload)
            Reload(delayForSecondFireSound + 0.3f);
    }
}

// Spreads a burst over several frames. Its gate is lagBetweenBurst rather than the fire rate, and
// between rounds only the bullet count is checked.
fps::Routine kx_Gun::BurstFire() {
    fps::Log::Debug("BurstFire");
    int count = 0;
    if (nextFireTime < Now() - lagBetweenBurst) nextFireTime = Now() - FrameTime();
    // A short magazine shortens the burst: three rounds per burst with two left fires two.
    int size = std::min(roundsPerBurst, bulletsLeft());
    if (Now() <= nextFireTime) {
        isBursting = false;
        co_return;
    }
    while (count < size) {
        isBursting = true;
        FireOneShot();
        ++count;
        ShotCommons();
        PlayFX();
        PlayFire(isAiming);
        co_await fps::WaitSeconds{Info.FireRate};
        if (bulletsLeft() <= 0) break;
    }
    // ShotCommons has already added one fire rate per round, which the waits in the loop used up.
    // With a rate of 0.1 s, three rounds and a lag of 0.5 s, nextFireTime ends about 0.8 s after
    // the start, leaving roughly 0.5 s of pause.
    nextFireTime += lagBetweenBurst;
    if (bulletsLeft() <= 0 && numberOfClips > 0 && AutoReload) Reload(0.2f);
    // Holding the routine here keeps isBursting set until the lag is over.
    while (Now() <= nextFireTime)
        co_await fps::WaitFrame{};
    isBursting = false;
}

// ---- one shot: bullet data and muzzle ---------------------------------------------

void kx_Gun::FireOneShot() {
    // The two calls fill BulletSettings and bulletInstanceData, which the spawn and the projectile
    // read below, so both must come first. If there is no pool or it hands back nothing, no
    // projectile flies, but the sound, the event and the crosshair still react.
    BuildBulletData();
    GetBulletPosition();
    kx_ObjectPoolingBase* pool = kx_ObjectPoolingBase::Instance();
    fps::SceneObject* o = pool ? pool->Instantiate(BulletName, bulletInstanceData.Position,
                                                   bulletInstanceData.Rotation)
                               : nullptr;
    instancedBullet.Reset(o);
    if (o)
        if (auto* p = o->GetComponent<kx_ProjectileBase>()) p->InitProjectile(BulletSettings);
    if (m_fireType != GunType::Grenade) PlayClip(FireSound.Get(), fps::Random::Range(1.0f, 1.5f));
    kx_EventHandler::DispatchLocalPlayerFire(GunID);
    if (auto* crosshair = kx_CrosshairBase::Instance()) crosshair->OnFire();
    // The firing loops call ShotCommons after this method, so the count seen here does not yet
    // include the current shot.
    if (bulletsLeft() == 0 && !isReloading && Owner().ActiveInHierarchy()) {
        if (auto* g = playerAnimation.Get()) g->StartReloadAnimation();
        Reload(0.2f);
    }
}

void kx_Gun::BuildBulletData() {
    BulletData& d = BulletSettings;
    d.Damage = static_cast<float>(Damage());
    d.ImpactForce = static_cast<float>(impactForce);
    // A sniper fired without aiming gets three times the inaccuracy, current and maximum alike: a
    // spread of 1.5 with a limit of 2 becomes 4.5 and 6.
    if (m_fireType == GunType::Sniper && !isAiming)
        d.SetInaccuracity(3 * spread, 3 * spreadMinMax.y);
    else
        d.SetInaccuracity(spread, spreadMinMax.y);
    d.Speed = BulletSpeed();
    d.WeaponName = Info.Name;
    auto* refs = References();
    // This is the player's own position, not the muzzle. The place where the bullet appears is
    // worked out separately in GetBulletPosition.
    d.Position = refs ? refs->GetTransform().Position() : GetTransform().Position();
    d.isNetwork = false;
    d.WeaponID = GunID;
    d.DropFactor = bulletDropFactor;
    d.Range = static_cast<float>(Range());
    d.ActorViewID = kx_GameManager::LocalPlayerViewID;
    // Without a game manager an actor set earlier is kept, and an empty one is created only if
    // there was none, so VantaActor holds a value either way.
    if (auto* gm = kx_GameManager::Instance())
        d.VantaActor = gm->LocalActor;
    else if (!d.VantaActor)
        d.VantaActor.emplace();
    d.IsLocalPlayer = true;
}

// Chooses where the bullet starts and which way it faces. It starts at the muzzle with the
// holder's rotation, and the checks below move it to the camera or turn it. Without a camera, the
// weapon's own transform stands in for position and direction.
void kx_Gun::GetBulletPosition() {
    BulletInstanceData& b = bulletInstanceData;
    fps::Transform* holder = GetTransform().Parent();
    b.Rotation = holder ? holder->Rotation() : GetTransform().Rotation();
    fps::Transform* camT = PlayerCamera ? &PlayerCamera->GetTransform() : nullptr;
    Vector3 camPos = camT ? camT->Position() : GetTransform().Position();
    Vector3 camFwd = camT ? camT->Forward() : GetTransform().Forward();
    const auto* layers = kx_GameData::TagsAndLayerSettings();
    fps::LayerMask mask = layers ? layers->LocalPlayerHitableLayers : fps::kDefaultQueryLayers;
    // The aim point when no ray hits anything is 100 units straight ahead of the camera.
    b.ProjectedHitPoint = camPos + camFwd * 100;
    Vector3 muzzle = muzzlePoint ? muzzlePoint->Position() : GetTransform().Position();
    b.Position = muzzle;
    // Something between the camera and the muzzle means the barrel pokes through it. Starting at
    // the camera keeps the bullet from appearing on the far side.
    if (camT && fps::Physics::Linecast(camPos, muzzle, hit, mask, fps::QueryTriggers::Ignore))
        b.Position = camPos;
    // A target within 5 units is shot from the camera, since a muzzle that close may already be
    // past it. This applies with or without aiming and ends the search.
    if (fps::Physics::Raycast(b.Position, camFwd, hit, 5, mask, fps::QueryTriggers::Ignore)) {
        b.ProjectedHitPoint = hit.point;
        b.Position = camPos;
        return;
    }
    if (!isAiming) return;
    // The aimed sniper shoots from the camera and keeps the holder's rotation.
    if (m_fireType == GunType::Sniper) {
        b.Position = camPos;
        return;
    }
    // Turns the bullet toward the point 100 units ahead first, so the direction is valid even if
    // the longer ray below finds nothing within 500 units.
    b.Rotation = Quaternion::LookRotation(b.ProjectedHitPoint - muzzle);
    if (fps::Physics::Raycast(camPos, camFwd, hit, 500, mask, fps::QueryTriggers::Ignore)) {
        b.ProjectedHitPoint = hit.point;
        b.Rotation = Quaternion::LookRotation(hit.point - muzzle);
    }
    b.Position = camPos;
}

void kx_Gun::OverrideMuzzlePoint(fps::Transform* t) {
    // Only the first override saves the original. Going from muzzle A to B and then to C still
    // leaves A to return to.
    if (!defaultMuzzlePoint) defaultMuzzlePoint = muzzlePoint;
    muzzlePoint.Reset(t);
}

void kx_Gun::ResetDefaultMuzzlePoint() {
    if (defaultMuzzlePoint) muzzlePoint = defaultMuzzlePoint;
}

// The bookkeeping that follows a shot in the rate-limited, shotgun and burst modes. Their loops
// depend on it to use up ammunition and to move nextFireTime forward.
void kx_Gun::ShotCommons() {
    PlayShotSound();
    if (m_fireType != GunType::Knife) SetBulletsLeft(bulletsLeft() - 1);
    UpdateUI();
    // Adding to the due time instead of to the present keeps the rhythm steady. At a rate of 0.1
    // s, a shot due at 2.00 but fired at 2.03 makes the next one due at 2.10, not 2.13.
    nextFireTime += Info.FireRate;
    if (auto* s = shell.Get()) s->Play();
    if (auto* refs = References())
        if (auto* recoil = refs->recoil.Get()) recoil->SetRecoil({WeaponRecoil(), RecoilSpeed});
    // Aiming halves the camera shake.
    if (ShakerPresent* preset = ShakePreset())
        kx_EventHandler::DoPlayerCameraShake(preset, "fpweapon", isAiming ? 0.5f : 1.0f);
}

// ---- sound and effects ---------------------------------------------------------------

void kx_Gun::PlayFX() {
    // No flash is shown while aiming. Otherwise weaponFX is preferred, and muzzleFlash is used
    // only in its absence.
    if (isAiming) return;
    if (auto* fx = weaponFX.Get())
        fx->PlayFireFX();
    else if (auto* m = muzzleFlash.Get())
        m->Play(true);
}

float kx_Gun::PlayFire(bool aimingFlag) {
    auto* a = Anim();
    if (!a) return 0;
    return a->PlayFire(aimingFlag ? kx_WeaponAnimationBase::Aiming : kx_WeaponAnimationBase::None);
}

void kx_Gun::PlayClip(const fps::AudioClip* clip, float pitch) {
    auto* s = Source.Get();
    if (!s || !clip) return;
    // Warns once per weapon rather than on each shot, then carries on with the clip as usual.
    if (!clip->HasData() && !m_loggedSilent) {
        m_loggedSilent = true;
        fps::Log::Warning("weapon '" + Owner().Name() +
                          "': a sound has no data; it plays silently");
    }
    s->pitch = pitch;
    s->PlayOneShot(clip);
}

void kx_Gun::PlayShotSound() {
    auto* s = FireSource.Get();
    if (!s || !FireSound) return;
    // Small random changes keep rapid shots from sounding identical.
    s->spread = fps::Random::Range(1.0f, 1.5f);
    s->pitch = fps::Random::Range(1.0f, 1.075f);
    s->PlayOneShot(FireSound.Get());
}

void kx_Gun::PlayEmptyClick() {
    if (m_fireType == GunType::Knife) return;
    PlayClip(DryFireSound.Get(), 1);
}

// Plays the shot, waits, then plays the follow-up. If DelaySource exists but ReloadSound3 is
// unset, the second part is silent and PlayClip is not tried.
fps::Routine kx_Gun::FollowUpSound() {
    PlayShotSound();
    co_await fps::WaitSeconds{delayForSecondFireSound};
    if (auto* d = DelaySource.Get()) {
        if (ReloadSound3) d->PlayOneShot(ReloadSound3.Get());
    } else {
        PlayClip(ReloadSound3.Get(), 1);
    }
}

// ---- the AI's ears -------------------------------------------------------------------

void kx_Gun::SendAlert() {
    // The controller is looked up by tag once and then kept. While none is found, the search is
    // repeated with each alert.
    if (!m_gameController) m_gameController.Reset(GetWorld().FindWithTag(kGameControllerTag));
    fps::SceneObject* gc = m_gameController.Get();
    if (!gc) return;
    Vector3 muzzle = muzzlePoint ? muzzlePoint->Position() : GetTransform().Position();
    // The message carries the muzzle's position, and a controller with no handler for it is
    // accepted.
    gc->Send(kRootAlertNearbyMessage, muzzle, fps::SendMode::DontRequireReceiver);
}
