#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/EnumValues.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/physics/PhysicsTypes.h"
#include "fpskit/weapon/BulletData.h"
#include "fpskit/weapon/kx_GunBase.h"
#include "fpskit/weapon/kx_WeaponAnimationLinks.h"

namespace fps {
class Asset;
class AudioClip;
class AudioSource;
class Camera;
class MeshRenderer;
class ParticleSystem;
class SceneObject;
class Transform;
}  // namespace fps
class kx_CustomGunBase;
class kx_GrenadeLauncher;
class kx_GunManager;
class kx_PlayerReferences;
class kx_PlayerSettings;
class kx_WeaponAnimationBase;
class kx_WeaponFXBase;
class OtherPlayerAnimation;
class ShakerPresent;

// Where the next bullet leaves from (shared by every weapon, reused per shot).
struct BulletInstanceData {
    fps::Vector3 Position;
    fps::Quaternion Rotation;
    fps::Vector3 ProjectedHitPoint;
};

// The inputs a weapon reads in a frame.
struct kx_GunInput {
    bool fireDown = false;
    bool fireHeld = false;
    bool aimHeld = false;
    bool reloadDown = false;
    bool fireModeDown = false;
};

// The weapon as its first-person animation sees it. The weapon's own field
// `SoundReloadByAnim` takes that name in the weapon, so the animation's
// question of the same name is answered here.
class kx_GunAnimationSide : public kx_WeaponAnimationGun {
public:
    bool SoundReloadByAnim() const final { return SoundsByAnimation(); }

protected:
    virtual bool SoundsByAnimation() const = 0;
};

// The player's first-person weapon: rifle, pistol, burst rifle, shotgun,
// sniper rifle, knife or grenade, by the type of its catalogue entry. While
// active it reads fire, aim, reload and the fire-mode switch every frame,
// fires pooled bullets at its catalogue rate, spreads, aims, kicks the view
// and reloads. Firing allocates nothing.
class kx_Gun : public kx_GunBase, public kx_GunAnimationSide {
    FPS_TYPE(kx_Gun, kx_GunBase)
public:
    enum class BulletInstanceMethod : std::int32_t { Pooled = 0, Instanced = 1 };
    enum class ReloadPer : std::int32_t { Bullet = 0, Magazine = 1 };

    // Editor fields, in the order of the weapon's data.
    fps::Ref<OtherPlayerAnimation> playerAnimation;
    // Replaces the built-in fire modes when set (the launcher).
    fps::Ref<kx_CustomGunBase> customWeapon;
    float CrossHairScale = 8;
    BulletInstanceMethod bulletInstanceMethod = BulletInstanceMethod::Pooled;
    std::string BulletName = "bullet";
    fps::Ref<fps::SceneObject> bulletTemplate;
    fps::Ref<fps::SceneObject> grenade;
    fps::Ref<fps::ParticleSystem> muzzleFlash;
    fps::Ref<fps::Transform> muzzlePoint;
    fps::Ref<kx_WeaponFXBase> weaponFX;
    fps::Ref<fps::ParticleSystem> shell;
    fps::Vector3 AimPosition;  // local, m
    fps::Vector3 aimRotation;  // local Euler angles, degrees
    bool useSmooth = true;
    float AimSmooth = 8;  // per second (m/s without useSmooth)
    // The camera shake of each shot.
    fps::Ref<ShakerPresent> shakerPresent;
    float aimZoom = 50;  // field of view, degrees
    bool CanAuto = true;
    bool CanSemi = true;
    bool CanSingle = true;
    int pelletsPerShot = 10;
    float delayForSecondFireSound = 0.45f;  // s
    int roundsPerBurst = 3;
    float lagBetweenBurst = 0.5f;  // s
    std::vector<fps::Ref<fps::SceneObject>> OnAmmoLauncher;
    bool ThrowByAnimation = false;
    int impactForce = 50;
    float bulletSpeed = 200;  // m/s
    float bulletDropFactor = 1;
    bool AutoReload = true;
    bool m_AllowQuickFire = true;
    ReloadPer reloadPer = ReloadPer::Magazine;
    int bulletsPerClip = 50;
    int numberOfClips = 5;
    int maxNumberOfClips = 10;
    float DelayFire = 0.85f;  // s, grenade release
    fps::Vector2 spreadMinMax{1, 3};
    float spreadAimMultiplier = 0.5f;
    float spreadPerSecond = 0.2f;  // per frame while firing, despite the name
    float spread = 0;
    float decreaseSpreadPerSec = 0.5f;  // per frame while not firing
    bool isReloading = false;
    float RecoilAmount = 5;  // degrees of view pitch per shot
    float RecoilSpeed = 2;   // per second
    bool SoundReloadByAnim = false;
    fps::Ref<fps::AudioClip> TakeSound, FireSound, DryFireSound, ReloadSound, ReloadSound2,
        ReloadSound3;
    fps::Ref<fps::AudioSource> DelaySource;
    // The weapon's meshes; filled from the children on first use when empty.
    std::vector<fps::Ref<fps::MeshRenderer>> weaponRenders;
    // Attachment modifiers, in the units of what they add to (weight in m/s off
    // every speed, recoil in degrees, reload time in s, bullet speed in m/s).
    float extraWeight = 0, extraRecoil = 0, extraAimSpeed = 0, extraReloadTime = 0,
          extraBulletSpeed = 0;
    int extraRange = 0;  // m
    bool canBeTakenWhenIsEmpty = true;

    // Run-time state.
    double nextFireTime = 0;  // game time, s
    bool BlockAimFoV = false;
    bool HaveInfinityAmmo = false;
    bool m_enable = true;
    bool alreadyKnife = false;
    bool inReloadMode = false;
    AmmunitionType AmmoType = AmmunitionType::Bullets;
    bool isInitialized = false;
    BulletData BulletSettings;
    PlayerFPState FPState = PlayerFPState::Idle;
    fps::Vector2 defaultSpreadRange{1, 3};
    int extraDamage = 0, extraBullets = 0;
    bool lastAimState = false;
    float currentZoom = 60;  // field of view, degrees
    // Zoom in degrees, added to aimZoom; spread, added to both spread bounds.
    float extraZoom = 0, extraSpread = 0;
    bool grenadeFired = false;
    fps::Ref<fps::SceneObject> instancedBullet;
    fps::RaycastHit hit;
    fps::Vector3 DefaultPos, CurrentPos;
    fps::Quaternion currentRotation, defaultRotation;
    bool isBursting = false;
    bool m_canFire = false;
    bool m_canAim = false;
    fps::CallbackList<bool> onWeaponRendersActive;
    static inline BulletInstanceData bulletInstanceData;

    // Derived values.
    int Damage() const { return Info.Damage + extraDamage; }
    float Zoom() const { return aimZoom + extraZoom; }
    int BulletsPerMagazine() const { return bulletsPerClip + extraBullets; }
    float WeaponRecoil() const { return RecoilAmount + extraRecoil; }
    float AimSpeed() const { return AimSmooth + extraAimSpeed; }
    float ReloadTime() const { return Info.ReloadTime + extraReloadTime; }
    float BulletSpeed() const { return bulletSpeed + extraBulletSpeed; }
    int Range() const { return Info.Range + extraRange; }
    // This weapon's fire mode now: seeded from the catalogue, changed by the
    // fire-mode switch for this weapon only.
    GunType WeaponType() const { return m_fireType; }
    void SetWeaponType(GunType type) { m_fireType = type; }
    float BaseSpread() const;
    bool FireWhileRun() const;
    bool CanFire() const;
    bool FireRatePassed() const;
    bool AllowQuickFire() const;
    bool CanAiming() const;
    bool CanReload() const;
    int GetCompactClips() const;
    bool IsOutOfAmmo() const;
    bool CanBeTaken() const;
    float GetReloadTime();

    // Operations.
    void Initialized();
    void Setup(bool initial);
    float DisableWeapon(bool isFastKill);
    FireType GetFireType() override;
    void CancelFiring();
    void CancelReloading();
    void UpdateUI();
    void DrawComplete();
    void SetToAim();
    // Shows or hides the objects of weaponRenders and raises onWeaponRendersActive.
    void SetWeaponRendersActive(bool active);
    void OverrideMuzzlePoint(fps::Transform* t);
    void ResetDefaultMuzzlePoint();
    fps::Vector3 GetDefaultPosition() const { return DefaultPos; }
    void OnFire();
    void OnReload();
    void SingleFire();
    void LoopFire();
    void Reload(float delay);
    void CheckBullets(float delay);
    void FinishReload() override;
    void AddBullet(int n) override;
    void PlayReloadAudio(int part) override;
    void SetInifinityAmmo(bool infinity);
    bool OnPickUpAmmo(int bullets, int projectiles, int gunID);
    void SwitchFireMode();
    float KnifeFire(bool quickFire);
    // Quick actions of the weapon manager: one strike or one throw, then
    // `callback` and the weapon is put away. The throw calls back only once
    // its projectile has left, and refills a round only after a throw.
    void QuickMelee(std::function<void()> callback);
    void FastGrenadeFire(std::function<void()> callback);
    void SetDefaultWeaponCameraFOV(float fov);
    void GrenadeFire(bool fastFire);
    void ResumeReload();
    // Projectiles this weapon has released since it was made.
    int ProjectilesThrown() const { return m_projectilesThrown; }

    void OnFrameTick() override;

    // What the weapon animation reads and calls.
    GunType AnimationGunType() const override { return m_fireType; }
    float AnimationReloadTime() const override { return ReloadTime(); }
    bool ReloadsPerBullet() const override { return reloadPer == ReloadPer::Bullet; }
    PlayerFPState AnimationFPState() const override { return FPState; }
    // The throw animation's release event.
    void ThrowGrenade(bool withDelay, bool quick) override;
    bool AnimationIsFiring() const override { return isFiring; }
    bool AnimationIsAiming() const override { return isAiming; }
    bool AnimationIsReloading() const override { return isReloading; }
    kx_FirstPersonControllerBase* AnimationController() const override;

    // The inputs of this frame: the kit's game input.
    static kx_GunInput ReadInput();

protected:
    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class kx_GrenadeLauncher;
    void Creation();
    void HandleInput(const kx_GunInput& in);
    void Aiming();
    void UpdateFPState();
    void UpdateSpread();
    // Rate-limited fire of Machinegun and Pistol; Sniper with its follow-up.
    void RateLimitedFire(bool sniper);
    void ShotgunFire();
    fps::Routine BurstFire();
    void FireOneShot();
    void BuildBulletData();
    void GetBulletPosition();
    void ShotCommons();
    void PlayFX();
    float PlayFire(bool aimingFlag);
    void PlayClip(const fps::AudioClip* clip, float pitch);
    void PlayShotSound();
    void PlayEmptyClick();
    fps::Routine FollowUpSound();
    fps::Routine DoReload(float waitTime);
    fps::Routine ReloadSounds();
    fps::Routine KnifeSendFire();
    fps::Routine QuickMeleeSequence(std::function<void()> callback);
    fps::Routine FastGrenadeSequence(std::function<void()> callback);
    // Puts the weapon away after a quick action, through DisableWeapon first.
    void HideAfterQuickAction();
    fps::Routine ThrowGrenadeRoutine(bool fastFire, bool useDelay);
    bool SoundsByAnimation() const override { return SoundReloadByAnim; }
    void FireOneProjectile(fps::Vector3 angular);
    void SendAlert();
    void StopWeaponRoutines();
    // The rate gate shared by the fire modes: a trigger pulled after a pause
    // fires at once without catch-up shots.
    void OpenRateGate();
    kx_PlayerReferences* References();
    kx_WeaponAnimationBase* Anim();
    kx_GunManager* Manager();
    // The head animation of the weapon manager (state 0 to 3), when there is one.
    void HeadAnimation(int state);
    // The meshes of weaponRenders, taken from the children when the list is empty.
    void FindWeaponRenders();
    ShakerPresent* ShakePreset() const;
    void SetReserve(int value) { numberOfClips = value; }

    GunType m_fireType = GunType::Machinegun;
    fps::Ref<kx_PlayerReferences> _playerReferences;
    fps::Ref<kx_WeaponAnimationBase> _anim;
    fps::Ref<fps::AudioSource> Source;
    fps::Ref<fps::AudioSource> FireSource;
    fps::Ref<fps::Camera> PlayerCamera;
    fps::Ref<fps::Camera> WeaponCamera;
    fps::Ref<fps::Transform> defaultMuzzlePoint;
    fps::Ref<fps::SceneObject> m_gameController;
    fps::CallbackToken m_ammoToken = 0;
    fps::CallbackToken m_roundEndToken = 0;
    fps::CallbackToken m_touchFireToken = 0;
    fps::CallbackToken m_touchReloadToken = 0;
    bool m_loggedMissingPool = false;
    bool m_loggedSilent = false;
    bool m_rendersFound = false;
    std::array<int, 1> m_reloadShells{};
    // Pellets fired in the current shotgun call.
    int m_pellets = 0;
    fps::RoutineId m_reloadRoutineId = 0;
    int m_projectilesThrown = 0;
};

FPS_ENUM_RANGE(kx_Gun::BulletInstanceMethod, Pooled, Instanced)
FPS_ENUM_RANGE(kx_Gun::ReloadPer, Bullet, Magazine)
