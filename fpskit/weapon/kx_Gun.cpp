// The weapon's life cycle: registration, set-up, draw and holster, the frame
// and its input. Firing, aiming, reloading and the quick actions live in
// their own kx_Gun*.cpp files.
#include "fpskit/weapon/kx_Gun.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Asset.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "fpskit/core/ShakerPresent.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/core/kx_SettingNames.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/input/kx_TouchHelper.h"
#include "fpskit/mobile/kx_AutoWeaponFire.h"
#include "fpskit/player/kx_PlayerParts.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/player/kx_PlayerSettings.h"
#include "fpskit/weapon/OtherPlayerAnimation.h"
#include "fpskit/weapon/kx_CrosshairBase.h"
#include "fpskit/weapon/kx_CustomGunBase.h"
#include "fpskit/weapon/kx_GunInternal.h"
#include "fpskit/weapon/kx_GunManager.h"
#include "fpskit/weapon/kx_WeaponAnimationBase.h"
#include "fpskit/weapon/kx_WeaponFX.h"

using kx_gun_detail::ClampToInt;

namespace {
// Stops at the first bad field and reports it by name through FailAt. Only the plain fields are
// checked, not the extra modifiers that are added to them later.
bool ValidateGun(kx_Gun& g, fps::LoadContext& ctx) {
    // An empty magazine never fires, nor reloads into anything.
    if (g.bulletsPerClip < 1)
        return ctx.FailAt("bulletsPerClip", "a magazine holds 1 round or more");
    if (g.numberOfClips < 0) return ctx.FailAt("numberOfClips", "a reserve is 0 or more");
    if (g.maxNumberOfClips < 0) return ctx.FailAt("maxNumberOfClips", "a reserve cap is 0 or more");
    if (g.pelletsPerShot < 1)
        return ctx.FailAt("pelletsPerShot", "a shotgun fires 1 pellet or more per shot");
    if (g.roundsPerBurst < 1) return ctx.FailAt("roundsPerBurst", "a burst fires 1 round or more");
    if (g.lagBetweenBurst < 0)
        return ctx.FailAt("lagBetweenBurst", "the pause after a burst is 0 s or more");
    // A bullet that does not move never reaches anything.
    if (!(g.bulletSpeed > 0)) return ctx.FailAt("bulletSpeed", "a bullet flies faster than 0 m/s");
    // Out of range, the weapon would quietly take the first entry's type and rate.
    const kx_GameData* data = kx_GameData::Instance();
    // With 12 catalogue entries the ids 0 to 11 pass. Without game data the count is 0 and no id
    // passes.
    const int count = data ? static_cast<int>(data->AllWeapons.size()) : 0;
    if (g.GunID < 0 || g.GunID >= count)
        return ctx.FailAt("GunID", "weapon id " + std::to_string(g.GunID) +
                                       " is not in the weapon catalogue (0.." +
                                       std::to_string(count - 1) + ")");
    return true;
}
}  // namespace

void kx_GunBase::Reflect(fps::TypeBuilder<kx_GunBase>& b) {
    b.Field("GunID", &kx_GunBase::GunID);
}

// Stores the count as given, without clamping, and raises the ammo event even when the number has
// not changed.
void kx_GunBase::SetBulletsLeft(int count) {
    _bulletLeft = count;
    kx_EventHandler::DispatchLocalPlayerAmmoUpdate(count);
}

// CancelFiring and DrawComplete are also named as strings in CallLater and CancelCall, so a rename
// has to change both places.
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
        .Field("shakerPresent", &kx_Gun::shakerPresent)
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
        .Field("weaponRenders", &kx_Gun::weaponRenders)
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
        .Validate(ValidateGun);
}

void OtherPlayerAnimation::Reflect(fps::TypeBuilder<OtherPlayerAnimation>& b) {
    b.Field("anim", &OtherPlayerAnimation::anim)
        .Field("delay", &OtherPlayerAnimation::delay)
        .Field("pistol", &OtherPlayerAnimation::pistol)
        .Operation("EndRecoilAnimation", &OtherPlayerAnimation::EndRecoilAnimation);
}

// Raises the animator's fire flag and books its fall after `delay` seconds, so the caller need not
// end the gesture.
void OtherPlayerAnimation::StartRecoilAnimation() {
    if (auto* a = anim.Get()) a->SetBool("IsFire", true);
    CallLater("EndRecoilAnimation", delay);
}
void OtherPlayerAnimation::EndRecoilAnimation() {
    if (auto* a = anim.Get()) a->SetBool("IsFire", false);
}
// Unlike the recoil flag this one has no timer: it stays up until EndReloadAnimation.
// StopWeaponRoutines makes that call, or a weapon put away in mid-reload would leave the gesture
// running.
void OtherPlayerAnimation::StartReloadAnimation() {
    if (auto* a = anim.Get()) a->SetBool("Reload", true);
}
void OtherPlayerAnimation::EndReloadAnimation() {
    if (auto* a = anim.Get()) a->SetBool("Reload", false);
}

// ---- the parts the weapon finds ---------------------------------------------------

kx_PlayerReferences* kx_Gun::References() {
    // The weapon's own parents are asked first, then the local player. A failed search is not
    // remembered, so the next call tries again.
    if (!_playerReferences) {
        auto* r = Owner().GetComponentInParent<kx_PlayerReferences>(true);
        _playerReferences.Reset(r ? r : kx_PlayerReferences::LocalPlayer());
    }
    return _playerReferences.Get();
}

kx_WeaponAnimationBase* kx_Gun::Anim() {
    return _anim.Get();
}

// Prefers the manager named by the player's references and falls back to a search up the parents.
// The result is not cached and may be null.
kx_GunManager* kx_Gun::Manager() {
    auto* refs = References();
    kx_GunManager* m = refs ? refs->gunManager.Get() : nullptr;
    return m ? m : Owner().GetComponentInParent<kx_GunManager>(true);
}

void kx_Gun::HeadAnimation(int state) {
    if (auto* m = Manager()) m->HeadAnimation(state, 1);
}

ShakerPresent* kx_Gun::ShakePreset() const {
    return shakerPresent.Get();
}

// The const_cast is needed because References fills its cache on first use.
kx_FirstPersonControllerBase* kx_Gun::AnimationController() const {
    auto* refs = const_cast<kx_Gun*>(this)->References();
    return refs ? refs->firstPersonController.Get() : nullptr;
}

// ---- life cycle -----------------------------------------------------------------

void kx_Gun::OnCreate() {
    kx_Behaviour::OnCreate();
    Creation();
}

// May be called before or after OnCreate: whichever comes first does the work, and the guard in
// Creation turns the other into a no-op.
void kx_Gun::Initialized() {
    Creation();
}

// One-time set-up. It finds the parts first, since Setup needs the player's references, and marks
// the weapon initialized last; until then OnEnabled does not draw it.
void kx_Gun::Creation() {
    if (isInitialized) return;
    // References set in the editor win; the children are searched only for what is still empty.
    if (!playerAnimation)
        playerAnimation.Reset(Owner().GetComponentInChildren<OtherPlayerAnimation>(true));
    if (!_anim) _anim.Reset(Owner().GetComponentInChildren<kx_WeaponAnimationBase>(true));
    CachedTransform();
    Source.Reset(GetComponent<fps::AudioSource>());
    // Shots get a source of their own, which must not start playing by itself when the weapon is
    // shown. It also serves as the general source if the object has none.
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
    // Keeps the authored spread bounds before anything at run time can change spreadMinMax.
    defaultSpreadRange = spreadMinMax;
    // Must precede Setup, which uses AmmoType to decide whether the reserve is counted in rounds.
    if (auto* data = kx_GameData::Instance()) AmmoType = data->AmmoType;
    Setup(false);
    // Read only after Setup, which fills Info from the catalogue; earlier it would seed the fire
    // mode from an unfilled entry.
    m_fireType = Info.Type;
    // The custom trigger comes last so that it receives a weapon whose ammunition, cameras and
    // catalogue entry are in place.
    if (auto* custom = customWeapon.Get()) custom->Initialitate(this);
    isInitialized = true;
}

// Fills the magazine, records the rest pose, sets the weapon camera and loads the catalogue entry.
// With `initial` false it also converts the reserve, so a second such call would multiply it
// again.
void kx_Gun::Setup(bool initial) {
    SetBulletsLeft(BulletsPerMagazine());
    // The rest pose is whatever the transform holds at this moment, so call this only while the
    // weapon is not displaced by aiming.
    DefaultPos = GetTransform().LocalPosition();
    defaultRotation = GetTransform().LocalRotation();
    if (auto* refs = References()) {
        if (!PlayerCamera) PlayerCamera = refs->playerCamera;
        WeaponCamera = refs->weaponCamera;
        if (auto* wc = WeaponCamera.Get()) {
            // Stays empty when there is no game data or the setting has no value; the camera then
            // gets 55 degrees.
            std::optional<float> fov;
            if (auto* data = kx_GameData::Instance())
                fov = data->RuntimeSettings().GetFloat(kWeaponFovSetting);
            wc->SetFieldOfView(fov.value_or(55));
        }
    }
    // From here numberOfClips counts rounds, not clips, for bullet ammunition: 5 clips of 50
    // become 250. The product is formed in long long and clamped, so large values cannot overflow
    // int.
    if (!initial && AmmoType == AmmunitionType::Bullets)
        numberOfClips = ClampToInt(static_cast<long long>(numberOfClips) * BulletsPerMagazine());
    m_canAim = true;
    if (auto* data = kx_GameData::Instance()) Info = data->GetWeapon(GunID);
    // Loading round by round is left to shotguns and sniper rifles; other types are forced to
    // whole magazines whatever their data says.
    if (Info.Type != GunType::Shotgun && Info.Type != GunType::Sniper)
        reloadPer = ReloadPer::Magazine;
}

// Draws the weapon: subscribes to its events, blocks fire until the draw ends and brings the
// readout and crosshair up to date. OnDisabled undoes the subscriptions.
void kx_Gun::OnEnabled() {
    if (kx_GameInput::isMobile()) {
        // A token of 0 means not subscribed, so a repeated enable does not add a second handler.
        if (!m_touchFireToken)
            m_touchFireToken = kx_TouchHelper::OnFireClick.Subscribe([this] { OnFire(); });
        if (!m_touchReloadToken)
            m_touchReloadToken = kx_TouchHelper::OnReload.Subscribe([this] { OnReload(); });
    }
    // An enable that comes before Creation stops here, since the sounds, animation and catalogue
    // entry are not ready yet.
    if (!isInitialized) return;
    kx_Behaviour::OnEnabled();
    PlayClip(TakeSound.Get(), 1);
    m_canFire = false;
    UpdateUI();
    // With no animation there is no draw to wait for: the weapon is ready at once and an
    // interrupted reload resumes, as DrawComplete would do.
    if (!Anim()) {
        m_canFire = m_canAim = true;
        if (inReloadMode) Reload(0.2f);
    } else {
        // PlayTakeIn returns the length of the draw, and m_canFire stays false for that time.
        CallLater("DrawComplete", Anim()->PlayTakeIn());
    }
    // Pick-ups are heard only while the weapon is enabled; one that is put away does not answer
    // them.
    if (!m_ammoToken)
        m_ammoToken = kx_EventHandler::onAmmoPickUp.Subscribe(
            [this](int bullets, int projectiles, int gunID) {
                return OnPickUpAmmo(bullets, projectiles, gunID);
            });
    // The end of the round only clears m_enable, which makes OnFrameTick return at once; the
    // weapon stays drawn.
    if (!m_roundEndToken)
        m_roundEndToken = kx_EventHandler::onRoundEnd.Subscribe([this] { m_enable = false; });
    const FireType fireType = GetFireType();
    if (auto* readout = kx_EquippedWeaponUIBase::Instance())
        readout->SetFireType(static_cast<int>(fireType));
    if (auto* crosshair = kx_CrosshairBase::Instance()) crosshair->SetupCrosshairForWeapon(this);
    if (auto* refs = References())
        if (auto* settings = refs->playerSettings.Get()) {
            FindWeaponRenders();
            // Entries whose mesh is gone are left out, so the effect receives no null pointers.
            std::vector<fps::MeshRenderer*> renders;
            for (auto& r : weaponRenders)
                if (auto* m = r.Get()) renders.push_back(m);
            settings->DoSpawnWeaponRenderEffect(renders);
        }
    // These objects are shown only while the magazine holds a round, such as a projectile visible
    // on the launcher.
    for (auto& o : OnAmmoLauncher)
        if (o) o->SetActive(bulletsLeft() > 0);
}

void kx_Gun::OnDisabled() {
    kx_Behaviour::OnDisabled();
    // Runs before the tokens are zeroed below, as Unsubscribe needs their values.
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

// Clears by hand the flags that the stopped routines would have cleared at their end. A reload is
// not forgotten but moved to inReloadMode, which the next draw reads to start it again.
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

// Fire and aim are released before the reload is resumed, which starts 0.2 s later.
void kx_Gun::DrawComplete() {
    m_canFire = m_canAim = true;
    if (inReloadMode) Reload(0.2f);
}

// Blocks fire and aim, then plays the put-away animation and returns the time it reports, or 0
// without an animation. The object is not deactivated here.
float kx_Gun::DisableWeapon(bool isFastKill) {
    m_canAim = false;
    // Done here as well as in StopWeaponRoutines, because a fast kill skips that call and the
    // reload must still be remembered.
    if (isReloading) {
        inReloadMode = true;
        isReloading = false;
    }
    m_canFire = false;
    HeadAnimation(0);
    // Must come before PlayTakeOut, so that stopping the routines cannot touch what the put-away
    // starts.
    if (!isFastKill) StopWeaponRoutines();
    return Anim() ? Anim()->PlayTakeOut() : 0;
}

void kx_Gun::FindWeaponRenders() {
    if (m_rendersFound) return;
    // Set before the search, so a weapon without meshes is not searched again on each call. Meshes
    // added to the children later are not picked up.
    m_rendersFound = true;
    if (!weaponRenders.empty()) return;
    std::vector<fps::MeshRenderer*> found;
    Owner().GetComponentsInChildren(found, true);
    weaponRenders.assign(found.begin(), found.end());
}

void kx_Gun::SetWeaponRendersActive(bool active) {
    FindWeaponRenders();
    // Switches the objects that carry the meshes, not just the renderers, so whatever else sits on
    // those objects goes with them.
    for (auto& r : weaponRenders)
        if (auto* m = r.Get()) m->Owner().SetActive(active);
    // Raised after the switch, so listeners find the objects already in their new state.
    onWeaponRendersActive.Raise(active);
}

// Sends the count even if it has not changed, which lets a freshly drawn weapon replace the
// numbers of the previous one.
void kx_Gun::UpdateUI() {
    kx_EventHandler::DispatchLocalPlayerAmmoUpdate(bulletsLeft());
    if (auto* readout = kx_EquippedWeaponUIBase::Instance()) readout->SetAmmoOf(this);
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

// The order carries this frame's state along: HandleInput settles isAiming and isFiring before the
// aim, crosshair, animation state and spread steps run.
void kx_Gun::OnFrameTick() {
    if (!m_enable) return;
    HandleInput(ReadInput());
    Aiming();
    if (auto* crosshair = kx_CrosshairBase::Instance()) crosshair->OnAim(isAiming);
    UpdateFPState();
    UpdateSpread();
}

// Turns one frame's input into shots, reloads and the isAiming and isFiring flags. Fire comes from
// one of three sources, tried in this order: automatic fire, touch, then the trigger.
void kx_Gun::HandleInput(const kx_GunInput& in) {
    // A copy taken once: a fire-mode switch further down takes effect from the next frame, not
    // halfway through this one.
    const GunType type = m_fireType;
    const kx_GameData* data = kx_GameData::Instance();
    // Null unless the game data turns automatic fire on and the scene has such a component;
    // otherwise the normal input applies.
    kx_AutoWeaponFire* autoFire =
        data && data->AutoWeaponFire ? kx_AutoWeaponFire::Instance() : nullptr;
    const bool mobile = kx_GameInput::isMobile();
    kx_TouchHelper* touch = mobile ? kx_TouchHelper::Instance() : nullptr;
    const bool touchHeld = touch && touch->FireDown;
    if (autoFire) {
        // When the weapon cannot fire, automatic fire is not asked at all.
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
        // A pull usually reports down and held in the same frame, so both branches can run under
        // the one CanFire check above.
        if (in.fireDown) {
            SingleFire();
            if (auto* g = playerAnimation.Get()) g->StartRecoilAnimation();
        }
        if (in.fireHeld) {
            LoopFire();
            // Pistols show the recoil gesture on the pull only; other weapons renew it while the
            // trigger is held.
            if (auto* g = playerAnimation.Get())
                if (!g->pistol) g->StartRecoilAnimation();
        }
    } else if (in.fireDown && bulletsLeft() <= 0 && !isReloading) {
        // Tied to the pull, not the hold, so an empty weapon clicks once per pull instead of on
        // each frame.
        PlayEmptyClick();
    }
    // Shotguns and sniper rifles can load round by round, so a pull breaks off the reload once at
    // least one round is in. With an empty magazine the reload goes on.
    if (in.fireDown && isReloading && (type == GunType::Shotgun || type == GunType::Sniper) &&
        bulletsLeft() > 0)
        CancelReloading();

    // On mobile the aim comes from the touch helper and is false without one. CanAiming is asked
    // each frame, so aim drops as soon as it is refused.
    isAiming = (mobile ? touch && touch->isAim : in.aimHeld) && CanAiming();
    if (in.reloadDown && CanReload()) Reload(0.2f);
    if (in.fireModeDown &&
        (type == GunType::Machinegun || type == GunType::Pistol || type == GunType::Burst))
        SwitchFireMode();
    // Grenades and knives keep the isFiring they have; the input below must not overwrite it.
    if (type == GunType::Grenade || type == GunType::Knife) return;
    if (mobile) {
        // Under automatic fire the value set above stands.
        if (!autoFire) isFiring = touchHeld && CanFire();
    } else if (type != GunType::Machinegun) {
        if (in.fireDown && CanFire()) {
            isFiring = true;
            // Restarts the window instead of adding a second one: pulls at 0 and 0.10 s give one
            // CancelFiring at 0.22 s, not one at 0.12 s that would cut the second shot short.
            CancelCall("CancelFiring");
            CallLater("CancelFiring", 0.12f);
        }
    } else {
        // Full automatic fire needs no timer: the flag follows the held trigger and falls in the
        // frame CanFire refuses.
        isFiring = in.fireHeld && CanFire();
    }
}

// Picks the state by priority: firing, aiming, reloading, then running or idle. A reload masks the
// first two, so a player who holds aim while reloading is reported as Reloading.
void kx_Gun::UpdateFPState() {
    // The controller matters only for telling running from idle; without one the weapon counts as
    // idle.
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
