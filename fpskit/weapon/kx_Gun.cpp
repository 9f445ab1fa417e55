#include "fpskit/weapon/kx_Gun.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/input/kx_TouchHelper.h"
#include "fpskit/match/kx_GameManager.h"
#include "fpskit/misc/kx_ObjectPoolingBase.h"
#include "fpskit/mobile/kx_AutoWeaponFire.h"
#include "fpskit/player/kx_PlayerParts.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/weapon/DamageData.h"
#include "fpskit/weapon/OtherPlayerAnimation.h"
#include "fpskit/weapon/kx_CrosshairBase.h"
#include "fpskit/weapon/kx_CustomGunBase.h"
#include "fpskit/weapon/kx_GunManager.h"
#include "fpskit/weapon/kx_ProjectileBase.h"
#include "fpskit/weapon/kx_Recoil.h"
#include "fpskit/weapon/kx_WeaponAnimationBase.h"
#include "fpskit/weapon/kx_WeaponFX.h"

using fps::Quaternion;
using fps::Vector3;

namespace {
double Now() {
    return fps::Time::Now();
}
float FrameTime() {
    return fps::Time::Delta();
}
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
    return "Unknown";
}
int ClampToInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}
}  // namespace

void kx_GunBase::Reflect(fps::TypeBuilder<kx_GunBase>& b) {
    b.Field("GunID", &kx_GunBase::GunID);
}

void kx_GunBase::SetBulletsLeft(int count) {
    _bulletLeft = count;
    kx_EventHandler::DispatchLocalPlayerAmmoUpdate(count);
}

void kx_Gun::Reflect(fps::TypeBuilder<kx_Gun>& b) {
    b.Field("playerAnimation", &kx_Gun::playerAnimation)
        .Field("customWeapon", &kx_Gun::customWeapon)
        .Field("CrossHairScale", &kx_Gun::CrossHairScale)
        .Field("bulletInstanceMethod", &kx_Gun::bulletInstanceMethod)
        .Field("BulletName", &kx_Gun::BulletName)
        .Field("bulletTemplate", &kx_Gun::bulletTemplate)
        .Field("grenade", &kx_Gun::grenade)
        .Field("muzzleFlash", &kx_Gun::muzzleFlash)
        .Field("muzzlePoint", &kx_Gun::muzzlePoint)
        .Field("weaponFX", &kx_Gun::weaponFX)
        .Field("shell", &kx_Gun::shell)
        .Field("AimPosition", &kx_Gun::AimPosition)
        .Field("aimRotation", &kx_Gun::aimRotation)
        .Field("useSmooth", &kx_Gun::useSmooth)
        .Field("AimSmooth", &kx_Gun::AimSmooth)
        .Field("aimZoom", &kx_Gun::aimZoom)
        .Field("CanAuto", &kx_Gun::CanAuto)
        .Field("CanSemi", &kx_Gun::CanSemi)
        .Field("CanSingle", &kx_Gun::CanSingle)
        .Field("pelletsPerShot", &kx_Gun::pelletsPerShot)
        .Field("delayForSecondFireSound", &kx_Gun::delayForSecondFireSound)
        .Field("roundsPerBurst", &kx_Gun::roundsPerBurst)
        .Field("lagBetweenBurst", &kx_Gun::lagBetweenBurst)
        .Field("OnAmmoLauncher", &kx_Gun::OnAmmoLauncher)
        .Field("ThrowByAnimation", &kx_Gun::ThrowByAnimation)
        .Field("impactForce", &kx_Gun::impactForce)
        .Field("bulletSpeed", &kx_Gun::bulletSpeed)
        .Field("bulletDropFactor", &kx_Gun::bulletDropFactor)
        .Field("AutoReload", &kx_Gun::AutoReload)
        .Field("m_AllowQuickFire", &kx_Gun::m_AllowQuickFire)
        .Field("reloadPer", &kx_Gun::reloadPer)
        .Field("bulletsPerClip", &kx_Gun::bulletsPerClip)
        .Field("numberOfClips", &kx_Gun::numberOfClips)
        .Field("maxNumberOfClips", &kx_Gun::maxNumberOfClips)
        .Field("DelayFire", &kx_Gun::DelayFire)
        .Field("spreadMinMax", &kx_Gun::spreadMinMax)
        .Field("spreadAimMultiplier", &kx_Gun::spreadAimMultiplier)
        .Field("spreadPerSecond", &kx_Gun::spreadPerSecond)
        .Field("decreaseSpreadPerSec", &kx_Gun::decreaseSpreadPerSec)
        .Field("RecoilAmount", &kx_Gun::RecoilAmount)
        .Field("RecoilSpeed", &kx_Gun::RecoilSpeed)
        .Field("SoundReloadByAnim", &kx_Gun::SoundReloadByAnim)
        .Field("TakeSound", &kx_Gun::TakeSound)
        .Field("FireSound", &kx_Gun::FireSound)
        .Field("DryFireSound", &kx_Gun::DryFireSound)
        .Field("ReloadSound", &kx_Gun::ReloadSound)
        .Field("ReloadSound2", &kx_Gun::ReloadSound2)
        .Field("ReloadSound3", &kx_Gun::ReloadSound3)
        .Field("DelaySource", &kx_Gun::DelaySource)
        .Field("extraWeight", &kx_Gun::extraWeight)
        .Field("extraRecoil", &kx_Gun::extraRecoil)
        .Field("extraAimSpeed", &kx_Gun::extraAimSpeed)
        .Field("extraReloadTime", &kx_Gun::extraReloadTime)
        .Field("extraBulletSpeed", &kx_Gun::extraBulletSpeed)
        .Field("extraRange", &kx_Gun::extraRange)
        .Field("canBeTakenWhenIsEmpty", &kx_Gun::canBeTakenWhenIsEmpty)
        .Field("HaveInfinityAmmo", &kx_Gun::HaveInfinityAmmo)
        .Operation("CancelFiring", &kx_Gun::CancelFiring)
        .Operation("DrawComplete", &kx_Gun::DrawComplete)
        .Operation("ResumeReload", &kx_Gun::ResumeReload)
        .Operation("OnFire", &kx_Gun::OnFire)
        .Operation("OnReload", &kx_Gun::OnReload)
        .Operation("SetToAim", &kx_Gun::SetToAim)
        .Operation("SetInifinityAmmo", &kx_Gun::SetInifinityAmmo)
        .Validate([](kx_Gun& g, fps::LoadContext& ctx) {
            if (g.bulletsPerClip < 0)
                return ctx.FailAt("bulletsPerClip", "a magazine holds 0 rounds or more");
            if (g.numberOfClips < 0) return ctx.FailAt("numberOfClips", "a reserve is 0 or more");
            if (g.maxNumberOfClips < 0)
                return ctx.FailAt("maxNumberOfClips", "a reserve cap is 0 or more");
            if (g.pelletsPerShot < 1)
                return ctx.FailAt("pelletsPerShot", "a shotgun fires 1 pellet or more per shot");
            if (g.roundsPerBurst < 1)
                return ctx.FailAt("roundsPerBurst", "a burst fires 1 round or more");
            if (g.lagBetweenBurst < 0)
                return ctx.FailAt("lagBetweenBurst", "the pause after a burst is 0 s or more");
            if (g.GunID < 0) return ctx.FailAt("GunID", "a weapon id indexes the catalogue");
            return true;
        });
}

void OtherPlayerAnimation::Reflect(fps::TypeBuilder<OtherPlayerAnimation>& b) {
    b.Field("delay", &OtherPlayerAnimation::delay)
        .Field("pistol", &OtherPlayerAnimation::pistol)
        .Operation("EndRecoilAnimation", &OtherPlayerAnimation::EndRecoilAnimation);
}

void OtherPlayerAnimation::StartRecoilAnimation() {
    isFire_ = true;
    CallLater("EndRecoilAnimation", delay);
}
void OtherPlayerAnimation::EndRecoilAnimation() {
    isFire_ = false;
}
void OtherPlayerAnimation::StartReloadAnimation() {
    reload_ = true;
}
void OtherPlayerAnimation::EndReloadAnimation() {
    reload_ = false;
}

// ---- derived values -----------------------------------------------------------

kx_PlayerReferences* kx_Gun::References() {
    if (!_playerReferences) {
        auto* r = Owner().GetComponentInParent<kx_PlayerReferences>(true);
        _playerReferences.Reset(r ? r : kx_PlayerReferences::LocalPlayer());
    }
    return _playerReferences.Get();
}

kx_WeaponAnimationBase* kx_Gun::Anim() {
    return _anim.Get();
}

float kx_Gun::BaseSpread() const {
    auto* self = const_cast<kx_Gun*>(this);
    auto* refs = self->References();
    auto* fpc = refs ? refs->firstPersonController.Get() : nullptr;
    bool crouching = fpc && fpc->State == PlayerState::Crouching;
    return crouching ? spreadMinMax.x / 2 : spreadMinMax.x;
}

bool kx_Gun::FireWhileRun() const {
    auto* refs = const_cast<kx_Gun*>(this)->References();
    auto* fpc = refs ? refs->firstPersonController.Get() : nullptr;
    return !fpc || fpc->State != PlayerState::Running;
}

bool kx_Gun::CanFire() const {
    return bulletsLeft() > 0 && m_canFire && !isReloading && FireWhileRun();
}

bool kx_Gun::FireRatePassed() const {
    return Now() - nextFireTime > Info.FireRate;
}

bool kx_Gun::AllowQuickFire() const {
    return m_AllowQuickFire && bulletsLeft() > 0 && FireRatePassed();
}

bool kx_Gun::CanAiming() const {
    if (m_fireType == GunType::Grenade || m_fireType == GunType::Knife) return false;
    auto* refs = const_cast<kx_Gun*>(this)->References();
    auto* fpc = refs ? refs->firstPersonController.Get() : nullptr;
    if (fpc && fpc->State == PlayerState::Running &&
        fpc->GetRunToAimBehave() == PlayerRunToAimBehave::BlockAim)
        return false;
    return m_canAim;
}

bool kx_Gun::CanReload() const {
    bool ok =
        bulletsLeft() < BulletsPerMagazine() && numberOfClips > 0 && FireWhileRun() && !isReloading;
    if (m_fireType == GunType::Knife) ok = ok && Now() <= nextFireTime;
    return ok;
}

int kx_Gun::GetCompactClips() const {
    int m = BulletsPerMagazine();
    return m == 0 ? 0 : numberOfClips / m;
}

bool kx_Gun::IsOutOfAmmo() const {
    return bulletsLeft() <= 0 && numberOfClips < 1;
}

bool kx_Gun::CanBeTaken() const {
    return canBeTakenWhenIsEmpty || bulletsLeft() > 0 || numberOfClips > 0;
}

float kx_Gun::GetReloadTime() {
    if (reloadPer == ReloadPer::Bullet && Anim()) {
        float shells =
            static_cast<float>(std::min(BulletsPerMagazine() - bulletsLeft(), numberOfClips));
        float data[1] = {shells};
        return Anim()->GetAnimationDuration(kx_WeaponAnimationBase::WeaponAnimationType::Reload,
                                            data);
    }
    return ReloadTime();
}

// ---- life cycle -----------------------------------------------------------------

void kx_Gun::OnCreate() {
    kx_Behaviour::OnCreate();
    Creation();
}

void kx_Gun::Initialized() {
    Creation();
}

void kx_Gun::Creation() {
    if (isInitialized) return;
    if (!playerAnimation)
        playerAnimation.Reset(Owner().GetComponentInChildren<OtherPlayerAnimation>(true));
    if (!_anim) _anim.Reset(Owner().GetComponentInChildren<kx_WeaponAnimationBase>(true));
    CachedTransform();
    Source.Reset(GetComponent<fps::AudioSource>());
    if (!FireSource) {
        auto* s = Owner().AddComponent<fps::AudioSource>();
        s->playOnEnable = false;
        FireSource.Reset(s);
    }
    if (!Source) Source = FireSource;
    if (auto* refs = References()) {
        PlayerCamera = refs->playerCamera;
        // The holder keeps the first field of view it reads: read it before any zoom.
        refs->DefaultCameraFOV();
    }
    defaultSpreadRange = spreadMinMax;
    if (auto* data = kx_GameData::Instance()) AmmoType = data->AmmoType;
    Setup(false);
    m_fireType = Info.Type;
    if (auto* custom = customWeapon.Get()) custom->Initialitate(this);
    isInitialized = true;
}

void kx_Gun::Setup(bool initial) {
    SetBulletsLeft(BulletsPerMagazine());
    DefaultPos = GetTransform().LocalPosition();
    defaultRotation = GetTransform().LocalRotation();
    if (auto* refs = References()) {
        if (!PlayerCamera) PlayerCamera = refs->playerCamera;
        WeaponCamera = refs->weaponCamera;
        if (auto* wc = WeaponCamera.Get()) wc->SetFieldOfView(55);
    }
    if (!initial && AmmoType == AmmunitionType::Bullets)
        numberOfClips = ClampToInt(static_cast<long long>(numberOfClips) * BulletsPerMagazine());
    m_canAim = true;
    if (auto* data = kx_GameData::Instance()) Info = data->GetWeapon(GunID);
    if (Info.Type != GunType::Shotgun && Info.Type != GunType::Sniper)
        reloadPer = ReloadPer::Magazine;
}

void kx_Gun::OnEnabled() {
    if (kx_GameInput::isMobile()) {
        if (!m_touchFireToken)
            m_touchFireToken = kx_TouchHelper::OnFireClick.Subscribe([this] { OnFire(); });
        if (!m_touchReloadToken)
            m_touchReloadToken = kx_TouchHelper::OnReload.Subscribe([this] { OnReload(); });
    }
    if (!isInitialized) return;
    kx_Behaviour::OnEnabled();
    PlayClip(TakeSound.Get(), 1);
    m_canFire = false;
    UpdateUI();
    if (!Anim()) {
        m_canFire = m_canAim = true;
        if (inReloadMode) Reload(0.2f);
    } else {
        CallLater("DrawComplete", Anim()->PlayTakeIn());
    }
    if (!m_ammoToken)
        m_ammoToken = kx_EventHandler::onAmmoPickUp.Subscribe(
            [this](int bullets, int projectiles, int gunID) {
                return OnPickUpAmmo(bullets, projectiles, gunID);
            });
    if (!m_roundEndToken)
        m_roundEndToken = kx_EventHandler::onRoundEnd.Subscribe([this] { m_enable = false; });
    const FireType fireType = GetFireType();
    if (auto* readout = kx_EquippedWeaponUIBase::Instance())
        readout->SetFireType(static_cast<int>(fireType));
    if (auto* crosshair = kx_CrosshairBase::Instance()) crosshair->SetupCrosshairForWeapon(this);
    for (auto& o : OnAmmoLauncher)
        if (o) o->SetActive(bulletsLeft() > 0);
}

void kx_Gun::OnDisabled() {
    kx_Behaviour::OnDisabled();
    if (m_ammoToken) kx_EventHandler::onAmmoPickUp.Unsubscribe(m_ammoToken);
    if (m_roundEndToken) kx_EventHandler::onRoundEnd.Unsubscribe(m_roundEndToken);
    if (m_touchFireToken) kx_TouchHelper::OnFireClick.Unsubscribe(m_touchFireToken);
    if (m_touchReloadToken) kx_TouchHelper::OnReload.Unsubscribe(m_touchReloadToken);
    // Every subscription of an enable goes with the disable, or a weapon drawn
    // n times would answer one tap n times.
    m_ammoToken = m_roundEndToken = m_touchFireToken = m_touchReloadToken = 0;
    // Hiding stops the weapon's routines; their flags go with them, or the
    // weapon would never fire again.
    StopWeaponRoutines();
}

void kx_Gun::StopWeaponRoutines() {
    StopAllRoutines();
    isBursting = false;
    alreadyKnife = false;
    grenadeFired = false;
    isFiring = false;
    if (isReloading) {
        inReloadMode = true;
        isReloading = false;
    }
    if (auto* gesture = playerAnimation.Get()) gesture->EndReloadAnimation();
}

void kx_Gun::DrawComplete() {
    m_canFire = m_canAim = true;
    if (inReloadMode) Reload(0.2f);
}

void kx_Gun::ResumeReload() {
    Reload(0.2f);
}

float kx_Gun::DisableWeapon(bool isFastKill) {
    m_canAim = false;
    if (isReloading) {
        inReloadMode = true;
        isReloading = false;
    }
    m_canFire = false;
    if (!isFastKill) StopWeaponRoutines();
    return Anim() ? Anim()->PlayTakeOut() : 0;
}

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

void kx_Gun::CancelFiring() {
    isFiring = false;
}

void kx_Gun::CancelReloading() {
    if (auto* a = Anim()) a->CancelAnimation(kx_WeaponAnimationBase::WeaponAnimationType::Reload);
}

void kx_Gun::UpdateUI() {
    kx_EventHandler::DispatchLocalPlayerAmmoUpdate(bulletsLeft());
    if (auto* readout = kx_EquippedWeaponUIBase::Instance()) readout->SetAmmoOf(this);
}

void kx_Gun::SetToAim() {
    GetTransform().SetLocalPosition(AimPosition);
    GetTransform().SetLocalRotation(Quaternion::Euler(aimRotation));
}

void kx_Gun::OverrideMuzzlePoint(fps::Transform* t) {
    if (!defaultMuzzlePoint) defaultMuzzlePoint = muzzlePoint;
    muzzlePoint.Reset(t);
}

void kx_Gun::ResetDefaultMuzzlePoint() {
    if (defaultMuzzlePoint) muzzlePoint = defaultMuzzlePoint;
}

// ---- the frame ---------------------------------------------------------------------

kx_GunInput kx_Gun::ReadInput() {
    kx_GunInput in;
    in.fireDown = kx_GameInput::Fire(GameInputType::Down);
    in.fireHeld = kx_GameInput::Fire(GameInputType::Hold);
    in.aimHeld = kx_GameInput::Aim(GameInputType::Hold);
    in.reloadDown = kx_GameInput::Reload(GameInputType::Down);
    in.fireModeDown = kx_GameInput::SwitchFireMode(GameInputType::Down);
    return in;
}

void kx_Gun::OnFrameTick() {
    if (!m_enable) return;
    HandleInput(ReadInput());
    Aiming();
    if (auto* crosshair = kx_CrosshairBase::Instance()) crosshair->OnAim(isAiming);
    UpdateFPState();
    UpdateSpread();
}

void kx_Gun::HandleInput(const kx_GunInput& in) {
    const GunType type = m_fireType;
    const kx_GameData* data = kx_GameData::Instance();
    kx_AutoWeaponFire* autoFire =
        data && data->AutoWeaponFire ? kx_AutoWeaponFire::Instance() : nullptr;
    const bool mobile = kx_GameInput::isMobile();
    kx_TouchHelper* touch = mobile ? kx_TouchHelper::Instance() : nullptr;
    const bool touchHeld = touch && touch->FireDown;
    if (autoFire) {
        if (CanFire()) {
            isFiring = autoFire->Fire();
            if (isFiring) {
                if (type == GunType::Machinegun)
                    LoopFire();
                else
                    SingleFire();
            }
        }
    } else if (mobile) {
        // Single shots on touch come from the fire button's click (OnFire).
        if (type == GunType::Machinegun && touchHeld && CanFire()) LoopFire();
    } else if (CanFire()) {
        if (in.fireDown) {
            SingleFire();
            if (auto* g = playerAnimation.Get()) g->StartRecoilAnimation();
        }
        if (in.fireHeld) {
            LoopFire();
            if (auto* g = playerAnimation.Get())
                if (!g->pistol) g->StartRecoilAnimation();
        }
    } else if (in.fireDown && bulletsLeft() <= 0 && !isReloading) {
        PlayEmptyClick();
    }
    if (in.fireDown && isReloading && (type == GunType::Shotgun || type == GunType::Sniper) &&
        bulletsLeft() > 0)
        CancelReloading();

    isAiming = (mobile ? touch && touch->isAim : in.aimHeld) && CanAiming();
    if (in.reloadDown && CanReload()) Reload(0.2f);
    if (in.fireModeDown &&
        (type == GunType::Machinegun || type == GunType::Pistol || type == GunType::Burst))
        SwitchFireMode();
    if (type == GunType::Grenade || type == GunType::Knife) return;
    if (mobile) {
        if (!autoFire) isFiring = touchHeld && CanFire();
    } else if (type != GunType::Machinegun) {
        if (in.fireDown && CanFire()) {
            isFiring = true;
            CancelCall("CancelFiring");
            CallLater("CancelFiring", 0.12f);
        }
    } else {
        isFiring = in.fireHeld && CanFire();
    }
}

void kx_Gun::OnFire() {
    if (!m_enable) return;
    fps::Log::Info(CanFire() ? "OnFire True" : "OnFire False");
    if (bulletsLeft() <= 0 && !isReloading) PlayEmptyClick();
    if (isReloading && (m_fireType == GunType::Shotgun || m_fireType == GunType::Sniper)) {
        if (bulletsLeft() <= 0) return;
        CancelReloading();
    }
    if (CanFire()) SingleFire();
}

void kx_Gun::SingleFire() {
    SendAlert();
    fps::Log::Info("SingleFire");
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
    fps::Log::Info("LoopFire");
    SendAlert();
    if (m_fireType != GunType::Machinegun) return;
    if (auto* custom = customWeapon.Get())
        custom->OnFire();
    else
        RateLimitedFire(false);
}

void kx_Gun::OpenRateGate() {
    double t = Now();
    if (nextFireTime < t - Info.FireRate) nextFireTime = t - FrameTime();
}

void kx_Gun::RateLimitedFire(bool sniper) {
    fps::Log::Info(sniper ? "SniperFire" : "MachineGunFire");
    OpenRateGate();
    const double t = Now();
    // A long frame fires the shots it owes, but never more than the magazine holds.
    while (nextFireTime < t && CanFire()) {
        FireOneShot();
        if (sniper) {
            StartRoutine(FollowUpSound());
            PlayFire(false);
        } else {
            PlayFire(isAiming);
        }
        ShotCommons();
        PlayFX();
        if (bulletsLeft() <= 0 && numberOfClips > 0 && AutoReload)
            Reload(sniper ? delayForSecondFireSound + 0.2f : 0.2f);
    }
}

void kx_Gun::ShotgunFire() {
    fps::Log::Info("ShotgunFire");
    OpenRateGate();
    const double t = Now();
    m_pellets = 0;
    while (nextFireTime < t && CanFire()) {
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

fps::Routine kx_Gun::BurstFire() {
    fps::Log::Info("BurstFire");
    int count = 0;
    if (nextFireTime < Now() - lagBetweenBurst) nextFireTime = Now() - FrameTime();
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
    nextFireTime += lagBetweenBurst;
    if (bulletsLeft() <= 0 && numberOfClips > 0 && AutoReload) Reload(0.2f);
    while (Now() <= nextFireTime)
        co_await fps::WaitFrame{};
    isBursting = false;
}

void kx_Gun::FireOneShot() {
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
    if (bulletsLeft() == 0 && !isReloading && Owner().ActiveInHierarchy()) {
        if (auto* g = playerAnimation.Get()) g->StartReloadAnimation();
        Reload(0.2f);
    }
}

void kx_Gun::BuildBulletData() {
    BulletData& d = BulletSettings;
    d.Damage = static_cast<float>(Damage());
    d.ImpactForce = static_cast<float>(impactForce);
    if (m_fireType == GunType::Sniper && !isAiming)
        d.SetInaccuracity(3 * spread, 3 * spreadMinMax.y);
    else
        d.SetInaccuracity(spread, spreadMinMax.y);
    d.Speed = BulletSpeed();
    d.WeaponName = Info.Name;
    auto* refs = References();
    d.Position = refs ? refs->GetTransform().Position() : GetTransform().Position();
    d.isNetwork = false;
    d.WeaponID = GunID;
    d.DropFactor = bulletDropFactor;
    d.Range = static_cast<float>(Range());
    d.ActorViewID = kx_GameManager::LocalPlayerViewID;
    if (auto* gm = kx_GameManager::Instance())
        d.VantaActor = gm->LocalActor;
    else if (!d.VantaActor)
        d.VantaActor.emplace();
    d.IsLocalPlayer = true;
}

void kx_Gun::GetBulletPosition() {
    BulletInstanceData& b = bulletInstanceData;
    fps::Transform* holder = GetTransform().Parent();
    b.Rotation = holder ? holder->Rotation() : GetTransform().Rotation();
    fps::Transform* camT = PlayerCamera ? &PlayerCamera->GetTransform() : nullptr;
    Vector3 camPos = camT ? camT->Position() : GetTransform().Position();
    Vector3 camFwd = camT ? camT->Forward() : GetTransform().Forward();
    const auto* layers = kx_GameData::TagsAndLayerSettings();
    fps::LayerMask mask = layers ? layers->LocalPlayerHitableLayers : fps::kDefaultQueryLayers;
    b.ProjectedHitPoint = camPos + camFwd * 100;
    Vector3 muzzle = muzzlePoint ? muzzlePoint->Position() : GetTransform().Position();
    b.Position = muzzle;
    if (camT && fps::Physics::Linecast(camPos, muzzle, hit, mask, fps::QueryTriggers::Ignore))
        b.Position = camPos;
    if (fps::Physics::Raycast(b.Position, camFwd, hit, 5, mask, fps::QueryTriggers::Ignore)) {
        b.ProjectedHitPoint = hit.point;
        b.Position = camPos;
        return;
    }
    if (!isAiming) return;
    if (m_fireType == GunType::Sniper) {
        b.Position = camPos;
        return;
    }
    b.Rotation = Quaternion::LookRotation(b.ProjectedHitPoint - muzzle);
    if (fps::Physics::Raycast(camPos, camFwd, hit, 500, mask, fps::QueryTriggers::Ignore)) {
        b.ProjectedHitPoint = hit.point;
        b.Rotation = Quaternion::LookRotation(hit.point - muzzle);
    }
    b.Position = camPos;
}

void kx_Gun::ShotCommons() {
    PlayShotSound();
    if (m_fireType != GunType::Knife) SetBulletsLeft(bulletsLeft() - 1);
    UpdateUI();
    nextFireTime += Info.FireRate;
    if (auto* s = shell.Get()) s->Play();
    if (auto* refs = References())
        if (auto* recoil = refs->recoil.Get()) recoil->SetRecoil({WeaponRecoil(), RecoilSpeed});
    kx_EventHandler::DoPlayerCameraShake(nullptr, "fpweapon", isAiming ? 0.5f : 1.0f);
}

void kx_Gun::PlayFX() {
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
    s->spread = fps::Random::Range(1.0f, 1.5f);
    s->pitch = fps::Random::Range(1.0f, 1.075f);
    s->PlayOneShot(FireSound.Get());
}

void kx_Gun::PlayEmptyClick() {
    if (m_fireType == GunType::Knife) return;
    PlayClip(DryFireSound.Get(), 1);
}

fps::Routine kx_Gun::FollowUpSound() {
    PlayShotSound();
    co_await fps::WaitSeconds{delayForSecondFireSound};
    if (auto* d = DelaySource.Get()) {
        if (ReloadSound3) d->PlayOneShot(ReloadSound3.Get());
    } else {
        PlayClip(ReloadSound3.Get(), 1);
    }
}

void kx_Gun::SendAlert() {
    if (!m_gameController) m_gameController.Reset(GetWorld().FindWithTag("GameController"));
    fps::SceneObject* gc = m_gameController.Get();
    if (!gc) return;
    Vector3 muzzle = muzzlePoint ? muzzlePoint->Position() : GetTransform().Position();
    gc->Send("RootAlertNearby", muzzle, fps::SendMode::DontRequireReceiver);
}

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
    m_fireType = t;
    const FireType fireType = GetFireType();
    if (auto* readout = kx_EquippedWeaponUIBase::Instance())
        readout->SetFireType(static_cast<int>(fireType));
}

// ---- aiming and spread ---------------------------------------------------------

void kx_Gun::Aiming() {
    auto* refs = References();
    auto* sway = refs ? refs->weaponSway.Get() : nullptr;
    Vector3 targetPos;
    Quaternion targetRot;
    if (!isAiming || isReloading) {
        targetPos = DefaultPos;
        targetRot = defaultRotation;
        currentZoom = refs ? refs->DefaultCameraFOV() : currentZoom;
        if (sway) sway->ResetSettings();
        spreadMinMax = defaultSpreadRange;
    } else {
        targetPos = AimPosition;
        targetRot = Quaternion::Euler(aimRotation);
        currentZoom = Zoom();
        if (sway) sway->SetMotionMultiplier(0.05f);
        spreadMinMax = defaultSpreadRange * spreadAimMultiplier;
    }
    float step = FrameTime() * AimSpeed();
    fps::Transform& t = GetTransform();
    Vector3 p = t.LocalPosition();
    if (useSmooth) {
        p = Vector3::Lerp(p, targetPos, fps::mathf::Clamp01(step));
    } else {
        Vector3 d = targetPos - p;
        float len = d.Magnitude();
        p = len <= step || len == 0 ? targetPos : p + d * (step / len);
    }
    t.SetLocalPosition(p);
    t.SetLocalRotation(Quaternion::Slerp(t.LocalRotation(), targetRot, fps::mathf::Clamp01(step)));
    if (auto* cam = PlayerCamera.Get(); cam && !BlockAimFoV) {
        auto* fpc = refs ? refs->firstPersonController.Get() : nullptr;
        float sprint = fpc ? fpc->GetSprintFov() : 0;
        cam->SetFieldOfView(fps::mathf::Lerp(cam->FieldOfView(), currentZoom + sprint, step));
    }
    if (isAiming != lastAimState) {
        kx_EventHandler::DispatchLocalAimEvent(isAiming);
        lastAimState = isAiming;
    }
}

void kx_Gun::UpdateFPState() {
    auto* refs = References();
    auto* fpc = refs ? refs->firstPersonController.Get() : nullptr;
    if (isFiring && !isReloading)
        FPState = isAiming ? PlayerFPState::FireAiming : PlayerFPState::Firing;
    else if (isAiming && !isReloading)
        FPState = PlayerFPState::Aiming;
    else if (isReloading)
        FPState = PlayerFPState::Reloading;
    else
        FPState = fpc && fpc->State == PlayerState::Running ? PlayerFPState::Running
                                                            : PlayerFPState::Idle;
}

void kx_Gun::UpdateSpread() {
    auto* refs = References();
    auto* fpc = refs ? refs->firstPersonController.Get() : nullptr;
    bool crouching = fpc && fpc->State == PlayerState::Crouching;
    if (isFiring)
        spread += crouching ? spreadPerSecond / 2 : spreadPerSecond;
    else
        spread -= decreaseSpreadPerSec;
    float lower = BaseSpread() + extraSpread;
    float upper = spreadMinMax.y + extraSpread;
    spread = std::min(spread, upper);
    spread = std::max(spread, lower);
}

// ---- reload and ammunition --------------------------------------------------------

void kx_Gun::Reload(float delay) {
    if (isReloading || !Owner().ActiveInHierarchy() || !IsActiveAndEnabled()) return;
    if (auto* g = playerAnimation.Get()) g->StartReloadAnimation();
    StopRoutine(m_reloadRoutineId);
    m_reloadRoutineId = StartRoutine(DoReload(delay));
}

void kx_Gun::OnReload() {
    if (CanReload()) Reload(0.2f);
}

void kx_Gun::CheckBullets(float delay) {
    if (bulletsLeft() <= 0 && numberOfClips > 0 && AutoReload) Reload(delay);
}

fps::Routine kx_Gun::DoReload(float waitTime) {
    m_canFire = false;
    isAiming = false;
    if (isReloading) co_return;
    co_await fps::WaitSeconds{waitTime};
    if (numberOfClips > 0 || inReloadMode) {
        isReloading = true;
        if (auto* a = Anim()) {
            if (reloadPer == ReloadPer::Bullet) {
                m_reloadShells[0] = std::min(BulletsPerMagazine() - bulletsLeft(), numberOfClips);
                a->PlayReload(ReloadTime(), m_reloadShells, kx_WeaponAnimationBase::SplitReload,
                              nullptr);
                co_return;
            }
            a->PlayReload(ReloadTime(), {}, kx_WeaponAnimationBase::None, nullptr);
        }
        if (!SoundReloadByAnim) StartRoutine(ReloadSounds());
        if (!inReloadMode && AmmoType == AmmunitionType::Clips && !HaveInfinityAmmo)
            numberOfClips -= 1;
        if (m_fireType == GunType::Grenade)
            for (auto& o : OnAmmoLauncher)
                if (o) o->SetActive(true);
        co_await fps::WaitSeconds{ReloadTime()};
        if (AmmoType == AmmunitionType::Clips) {
            SetBulletsLeft(BulletsPerMagazine());
        } else {
            int take = std::max(0, std::min(BulletsPerMagazine() - bulletsLeft(), numberOfClips));
            SetBulletsLeft(bulletsLeft() + take);
            if (!HaveInfinityAmmo) numberOfClips -= take;
        }
    }
    UpdateUI();
    inReloadMode = false;
    isReloading = false;
    m_canFire = m_canAim = true;
    if (auto* g = playerAnimation.Get()) g->EndReloadAnimation();
}

fps::Routine kx_Gun::ReloadSounds() {
    float t = ReloadTime() / 3;
    if (ReloadSound) PlayClip(ReloadSound.Get(), 1);
    if (ReloadSound2) {
        if (m_fireType == GunType::Shotgun) {
            int count = BulletsPerMagazine() - bulletsLeft();
            for (int i = 0; i < count; ++i) {
                co_await fps::WaitSeconds{t / static_cast<float>(count) + 0.025f};
                PlayClip(ReloadSound2.Get(), 1);
            }
        } else {
            co_await fps::WaitSeconds{t};
            PlayClip(ReloadSound2.Get(), 1);
        }
    }
    if (ReloadSound3) {
        co_await fps::WaitSeconds{t};
        PlayClip(ReloadSound3.Get(), 1);
    }
    co_await fps::WaitSeconds{0.65f};
}

void kx_Gun::FinishReload() {
    if (AmmoType == AmmunitionType::Clips && !HaveInfinityAmmo) numberOfClips -= 1;
    isReloading = false;
    m_canFire = m_canAim = true;
    inReloadMode = false;
}

void kx_Gun::AddBullet(int n) {
    if (AmmoType == AmmunitionType::Bullets) numberOfClips -= n;
    SetBulletsLeft(bulletsLeft() + n);
    UpdateUI();
}

void kx_Gun::PlayReloadAudio(int part) {
    if (SoundReloadByAnim) return;
    const fps::AudioClip* clips[3] = {ReloadSound.Get(), ReloadSound2.Get(), ReloadSound3.Get()};
    if (part >= 0 && part < 3) PlayClip(clips[part], 1);
}

void kx_Gun::SetInifinityAmmo(bool infinity) {
    // The reserve is already counted in rounds: converting it again would
    // multiply it on every call.
    HaveInfinityAmmo = infinity;
    SetBulletsLeft(BulletsPerMagazine());
    if (Owner().ActiveInHierarchy()) UpdateUI();
}

bool kx_Gun::OnPickUpAmmo(int bullets, int projectiles, int gunID) {
    fps::Log::Info("OnPickUpAmmo");
    if ((gunID != -1 && gunID != GunID) || m_fireType == GunType::Knife) return false;
    const int mag = BulletsPerMagazine();
    if (AmmoType == AmmunitionType::Clips) {
        if (numberOfClips >= maxNumberOfClips) return false;
        int add = mag > 0 ? bullets / mag : 0;
        numberOfClips = std::min(numberOfClips + add, maxNumberOfClips);
    } else if (m_fireType == GunType::Grenade) {
        numberOfClips = ClampToInt(static_cast<long long>(numberOfClips) + projectiles);
        kx_LocalNotification note("+" + std::to_string(projectiles) + " " + Info.Name);
    } else {
        int cap = ClampToInt(static_cast<long long>(maxNumberOfClips) * mag);
        fps::Log::Info("OnPickUpAmmo " + std::to_string(numberOfClips) + " " + std::to_string(cap));
        if (numberOfClips >= cap) return false;
        int before = numberOfClips;
        numberOfClips = static_cast<int>(
            std::clamp<long long>(static_cast<long long>(numberOfClips) + bullets, 0, cap));
        kx_LocalNotification note("+" + std::to_string(numberOfClips - before) + " " + Info.Name +
                                  " Bullets");
    }
    UpdateUI();
    return true;
}

// ---- knife and grenade ----------------------------------------------------------

float kx_Gun::KnifeFire(bool quickFire) {
    fps::Log::Info("KnifeFire");
    OpenRateGate();
    const double t = Now();
    float result = 0;
    while (nextFireTime < t) {
        isFiring = alreadyKnife = true;
        StartRoutine(KnifeSendFire());
        fps::Transform* camT = PlayerCamera ? &PlayerCamera->GetTransform() : &GetTransform();
        auto* refs = References();
        float extra = refs && refs->cameraRay ? refs->cameraRay->ExtraRayDistance : 0;
        if (fps::Physics::Raycast(camT->Position(), camT->Forward(), hit,
                                  static_cast<float>(Info.Range) + extra, fps::kAllLayers)) {
            fps::SceneObject& o = hit.transform->Owner();
            DamageData d;
            d.Damage = Info.Damage;
            d.Cause = DamageCause::Player;
            d.Direction = GetTransform().Position();
            d.GunID = GunID;
            d.ActorViewID = kx_GameManager::LocalPlayerViewID;
            d.HitPoint = hit.point;
            d.HasHitPoint = true;
            if (o.CompareTag("BodyPart")) {
                if (auto* target = o.GetComponent<IVantaDamageable>()) target->ReceiveDamage(d);
                if (auto* pool = kx_ObjectPoolingBase::Instance())
                    pool->Instantiate("blood", hit.point, Quaternion::LookRotation(hit.normal));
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
        isFiring = false;
        kx_EventHandler::DispatchLocalPlayerFire(GunID);
    }
    return result;
}

void kx_Gun::QuickMelee(std::function<void()> callback) {
    StartRoutine(QuickMeleeSequence(std::move(callback)));
}

fps::Routine kx_Gun::QuickMeleeSequence(std::function<void()> callback) {
    float t = KnifeFire(true);
    co_await fps::WaitSeconds{t};
    if (callback) callback();
    HideAfterQuickAction();
}

void kx_Gun::FastGrenadeFire(std::function<void()> callback) {
    StartRoutine(FastGrenadeSequence(std::move(callback)));
}

fps::Routine kx_Gun::FastGrenadeSequence(std::function<void()> callback) {
    float wait = 0;
    if (auto* a = Anim())
        wait = a->GetAnimationDuration(kx_WeaponAnimationBase::WeaponAnimationType::AimFire, {}) +
               a->GetAnimationDuration(kx_WeaponAnimationBase::WeaponAnimationType::TakeIn, {});
    const int before = m_projectilesThrown;
    GrenadeFire(true);
    co_await fps::WaitSeconds{wait};
    // The release waits DelayFire, which may outlast the draw: putting the
    // weapon away before it would kill the throw and leave grenadeFired set.
    while (grenadeFired && IsActiveAndEnabled())
        co_await fps::WaitFrame{};
    if (m_projectilesThrown > before && numberOfClips > 0) {
        SetBulletsLeft(bulletsLeft() + 1);
        if (!HaveInfinityAmmo) numberOfClips -= 1;
        UpdateUI();
    }
    if (callback) callback();
    HideAfterQuickAction();
}

void kx_Gun::HideAfterQuickAction() {
    // Stopping the routines through the disable step clears their flags, so
    // the weapon can strike or throw again the next time it is drawn.
    DisableWeapon(true);
    Owner().SetActive(false);
}

void kx_Gun::SetDefaultWeaponCameraFOV(float fov) {
    if (auto* wc = WeaponCamera.Get()) wc->SetFieldOfView(fov);
}

fps::Routine kx_Gun::KnifeSendFire() {
    co_await fps::WaitSeconds{0.5f};
    isFiring = false;
    alreadyKnife = false;
}

void kx_Gun::GrenadeFire(bool fastFire) {
    fps::Log::Info("GrenadeFire");
    if (grenadeFired) return;
    if (!(Now() - nextFireTime > Info.FireRate)) return;
    if (!fastFire && bulletsLeft() <= 0 && numberOfClips > 0) {
        Reload(1);
        return;
    }
    isFiring = grenadeFired = true;
    if (!ThrowByAnimation) {
        StartRoutine(ThrowGrenadeRoutine(fastFire, true));
    } else {
        nextFireTime = Now() + Info.FireRate;
        if (auto* a = Anim())
            a->PlayFire(fastFire ? kx_WeaponAnimationBase::QuickFire
                                 : kx_WeaponAnimationBase::None);
    }
}

void kx_Gun::ThrowGrenade(bool withDelay, bool quick) {
    StartRoutine(ThrowGrenadeRoutine(quick, withDelay));
}

kx_FirstPersonControllerBase* kx_Gun::AnimationController() const {
    auto* refs = const_cast<kx_Gun*>(this)->References();
    return refs ? refs->firstPersonController.Get() : nullptr;
}

fps::Routine kx_Gun::ThrowGrenadeRoutine(bool fastFire, bool useDelay) {
    float animLength = 0;
    if (useDelay) {
        nextFireTime = Now() + Info.FireRate;
        if (auto* a = Anim())
            animLength = a->PlayFire(fastFire ? kx_WeaponAnimationBase::QuickFire
                                              : kx_WeaponAnimationBase::None);
        float extra = 0;
        if (fastFire && Anim())
            extra = Anim()->GetAnimationDuration(
                kx_WeaponAnimationBase::WeaponAnimationType::AimFire, {});
        co_await fps::WaitSeconds{DelayFire + extra};
    }
    Vector3 angular{fps::Random::Range(-1.0f, 1.0f), fps::Random::Range(-1.0f, 1.0f),
                    fps::Random::Range(-1.0f, 1.0f)};
    FireOneProjectile(angular.Normalized() * 10);
    SetBulletsLeft(bulletsLeft() - 1);
    UpdateUI();
    if (auto* refs = References())
        if (auto* recoil = refs->recoil.Get()) recoil->SetRecoil({WeaponRecoil(), RecoilSpeed});
    PlayShotSound();
    isFiring = false;
    if (bulletsLeft() <= 0)
        for (auto& o : OnAmmoLauncher)
            if (o) o->SetActive(false);
    if (fastFire || !AutoReload) co_return;
    if (useDelay && animLength > DelayFire) co_await fps::WaitSeconds{animLength - DelayFire};
    if (bulletsLeft() > 0) co_return;
    if (numberOfClips > 0) {
        Reload(0);
    } else if (auto* refs = References()) {
        if (auto* manager = refs->gunManager.Get()) manager->OnReturnWeapon();
    }
}

void kx_Gun::FireOneProjectile(Vector3 angular) {
    BuildBulletData();
    fps::SceneObject* t = grenade.Get();
    if (t) {
        Vector3 at = muzzlePoint ? muzzlePoint->Position() : GetTransform().Position();
        fps::Transform* holder = GetTransform().Parent();
        Quaternion rot = holder ? holder->Rotation() : GetTransform().Rotation();
        fps::SceneObject& copy = GetWorld().Instantiate(*t, at, rot);
        if (auto* body = copy.GetComponent<fps::RigidBody>()) body->SetAngularVelocity(angular);
        if (auto* p = copy.GetComponent<kx_ProjectileBase>()) p->InitProjectile(BulletSettings);
    }
    grenadeFired = false;
    ++m_projectilesThrown;
    kx_EventHandler::DispatchLocalPlayerFire(GunID);
}
