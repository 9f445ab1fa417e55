// Reload and ammunition of kx_Gun: when a reload may start, the reload
// itself with its sounds, and the reserve that pick-ups refill.
#include "fpskit/weapon/kx_Gun.h"

#include <algorithm>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/weapon/OtherPlayerAnimation.h"
#include "fpskit/weapon/kx_GunInternal.h"
#include "fpskit/weapon/kx_WeaponAnimationBase.h"

using kx_gun_detail::ClampToInt;
using kx_gun_detail::Now;

// ---- when a reload may start ------------------------------------------------------

bool kx_Gun::CanReload() const {
    bool ok =
        bulletsLeft() < BulletsPerMagazine() && numberOfClips > 0 && FireWhileRun() && !isReloading;
    if (m_fireType == GunType::Knife) ok = ok && Now() <= nextFireTime;
    return ok;
}

// Reads the reserve as single rounds and counts whole magazines, rounding down: 95 rounds at 30
// per magazine give 3. A magazine size of zero gives 0 instead of a division by zero.
int kx_Gun::GetCompactClips() const {
    int m = BulletsPerMagazine();
    return m == 0 ? 0 : numberOfClips / m;
}

// numberOfClips is the reserve: magazines when AmmoType is Clips, rounds when it is Bullets. Below
// 1 means empty in both cases.
bool kx_Gun::IsOutOfAmmo() const {
    return bulletsLeft() <= 0 && numberOfClips < 1;
}

bool kx_Gun::CanBeTaken() const {
    return canBeTakenWhenIsEmpty || bulletsLeft() > 0 || numberOfClips > 0;
}

// When rounds go in one by one, the time depends on how many will be loaded. A magazine of 8
// holding 5 with 2 in reserve asks the animation for the length of a 2-shell reload.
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

// ---- reload -------------------------------------------------------------------------

void kx_Gun::Reload(float delay) {
    if (isReloading || !Owner().ActiveInHierarchy() || !IsActiveAndEnabled()) return;
    if (auto* g = playerAnimation.Get()) g->StartReloadAnimation();
    // During its opening delay a reload has not yet set isReloading, so a second call gets this
    // far. Stopping the pending routine restarts the delay instead of leaving two reloads running.
    StopRoutine(m_reloadRoutineId);
    m_reloadRoutineId = StartRoutine(DoReload(delay));
}

void kx_Gun::OnReload() {
    if (CanReload()) Reload(0.2f);
}

// Skips the CanReload test that OnReload makes. DoReload still needs a reserve or inReloadMode
// before it loads anything.
void kx_Gun::ResumeReload() {
    Reload(0.2f);
}

void kx_Gun::CheckBullets(float delay) {
    if (bulletsLeft() <= 0 && numberOfClips > 0 && AutoReload) Reload(delay);
}

// Only the animation is told; the reload flags are not touched here.
void kx_Gun::CancelReloading() {
    if (auto* a = Anim()) a->CancelAnimation(kx_WeaponAnimationBase::WeaponAnimationType::Reload);
}

fps::Routine kx_Gun::DoReload(float waitTime) {
    // Firing is blocked before the delay, not after it, so no shot slips in between the request
    // and the reload.
    m_canFire = false;
    isAiming = false;
    if (isReloading) co_return;
    co_await fps::WaitSeconds{waitTime};
    // inReloadMode lets a reload go ahead with an empty reserve. If neither holds, the code drops
    // to the common ending, which gives firing and aiming back.
    if (numberOfClips > 0 || inReloadMode) {
        isReloading = true;
        if (auto* a = Anim()) {
            if (reloadPer == ReloadPer::Bullet) {
                m_reloadShells[0] = std::min(BulletsPerMagazine() - bulletsLeft(), numberOfClips);
                a->PlayReload(ReloadTime(), m_reloadShells, kx_WeaponAnimationBase::SplitReload,
                              nullptr);
                // In per-bullet mode this routine ends with isReloading still set and firing
                // blocked. AddBullet then moves the rounds and FinishReload clears the flags.
                co_return;
            }
            a->PlayReload(ReloadTime(), {}, kx_WeaponAnimationBase::None, nullptr);
        }
        if (!SoundReloadByAnim) StartRoutine(ReloadSounds());
        // A magazine is paid for at the start of the reload, and not when inReloadMode is set.
        // Loose rounds are paid for after the wait, once the amount is known.
        if (!inReloadMode && AmmoType == AmmunitionType::Clips && !HaveInfinityAmmo)
            numberOfClips -= 1;
        if (m_fireType == GunType::Grenade)
            for (auto& o : OnAmmoLauncher)
                if (o) o->SetActive(true);
        co_await fps::WaitSeconds{ReloadTime()};
        if (AmmoType == AmmunitionType::Clips) {
            // A fresh magazine replaces the old one, so rounds left in the old one are not
            // returned to the reserve.
            SetBulletsLeft(BulletsPerMagazine());
        } else {
            // Worked out after the wait, so it uses the counts of that moment. A magazine of 30
            // holding 12 with 10 in reserve takes 10 and ends at 22 and 0. The lower bound of zero
            // keeps an overfull magazine from giving rounds back.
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

// Spreads up to three sounds over the reload in steps of a third of ReloadTime, and moves the head
// animation to 1, then 2, then back to 0. It runs beside DoReload and changes no ammunition.
fps::Routine kx_Gun::ReloadSounds() {
    float t = ReloadTime() / 3;
    if (ReloadSound) {
        PlayClip(ReloadSound.Get(), 1);
        HeadAnimation(1);
    }
    if (ReloadSound2) {
        if (m_fireType == GunType::Shotgun) {
            int count = BulletsPerMagazine() - bulletsLeft();
            for (int i = 0; i < count; ++i) {
                // One insert sound per missing shell, sharing a single third of the time. With
                // ReloadTime 3 and 5 shells missing, each wait is 1/5 + 0.025 = 0.225 seconds. A
                // full magazine skips the loop, so count is never zero in the division.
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
        HeadAnimation(2);
    }
    co_await fps::WaitSeconds{0.65f};
    HeadAnimation(0);
}

// Ends a reload that DoReload left open. Only magazines are charged here, since AddBullet has
// already taken loose rounds from the reserve.
void kx_Gun::FinishReload() {
    if (AmmoType == AmmunitionType::Clips && !HaveInfinityAmmo) numberOfClips -= 1;
    isReloading = false;
    m_canFire = m_canAim = true;
    inReloadMode = false;
}

// Neither count is limited here, so n must fit both the reserve and the room left in the magazine.
void kx_Gun::AddBullet(int n) {
    if (AmmoType == AmmunitionType::Bullets) numberOfClips -= n;
    SetBulletsLeft(bulletsLeft() + n);
    UpdateUI();
}

void kx_Gun::PlayReloadAudio(int part) {
    if (SoundReloadByAnim) return;
    const fps::AudioClip* clips[3] = {ReloadSound.Get(), ReloadSound2.Get(), ReloadSound3.Get()};
    // Parts run from 0 to 2; other numbers are ignored.
    if (part >= 0 && part < 3) PlayClip(clips[part], 1);
}

// ---- ammunition ---------------------------------------------------------------------

void kx_Gun::SetInifinityAmmo(bool infinity) {
    // The reserve is already counted in rounds: converting it again would
    // multiply it on every call.
    HaveInfinityAmmo = infinity;
    // The magazine is filled whether infinite ammunition is being switched on or off.
    SetBulletsLeft(BulletsPerMagazine());
    if (Owner().ActiveInHierarchy()) UpdateUI();
}

// Returns true when the pick-up is accepted and false when it is for another gun, for a knife, or
// when the reserve is full. A gunID of -1 fits every gun.
bool kx_Gun::OnPickUpAmmo(int bullets, int projectiles, int gunID) {
    fps::Log::Info("OnPickUpAmmo");
    if ((gunID != -1 && gunID != GunID) || m_fireType == GunType::Knife) return false;
    const int mag = BulletsPerMagazine();
    if (AmmoType == AmmunitionType::Clips) {
        if (numberOfClips >= maxNumberOfClips) return false;
        // Only whole magazines count: 75 rounds at 30 per magazine add 2. The sum then stops at
        // maxNumberOfClips.
        int add = mag > 0 ? bullets / mag : 0;
        numberOfClips = std::min(numberOfClips + add, maxNumberOfClips);
    } else if (m_fireType == GunType::Grenade) {
        // Grenades use the projectiles amount and are not held to maxNumberOfClips. The sum is
        // made in 64 bits so that it cannot overflow before it is clamped.
        numberOfClips = ClampToInt(static_cast<long long>(numberOfClips) + projectiles);
        kx_LocalNotification note("+" + std::to_string(projectiles) + " " + Info.Name);
    } else {
        // The maximum is set in magazines but the reserve is in rounds, hence the product: 4
        // magazines of 30 allow 120 rounds.
        int cap = ClampToInt(static_cast<long long>(maxNumberOfClips) * mag);
        fps::Log::Info("OnPickUpAmmo " + std::to_string(numberOfClips) + " " + std::to_string(cap));
        if (numberOfClips >= cap) return false;
        int before = numberOfClips;
        numberOfClips = static_cast<int>(
            std::clamp<long long>(static_cast<long long>(numberOfClips) + bullets, 0, cap));
        // Shows what was really gained: picking up 30 with 110 of 120 in reserve reports +10.
        kx_LocalNotification note("+" + std::to_string(numberOfClips - before) + " " + Info.Name +
                                  " Bullets");
    }
    UpdateUI();
    return true;
}
