#pragma once

#include <string>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/EnumValues.h"
#include "engine/core/Routine.h"
#include "fpskit/core/kx_Behaviour.h"
#include "fpskit/mobile/kx_MobileWeaponSource.h"
#include "fpskit/weapon/kx_WeaponAnimationLinks.h"

namespace fps {
class Animator;
class AudioClip;
class AudioSource;
}  // namespace fps
class kx_Gun;
class kx_PlayerClassLoadout;
struct GunPickUpData;
class kx_PlayerReferences;

// Sits on the player's weapon holder: fills the four slots (primary,
// secondary, lethal, perk) from the class loadout, shows one weapon at a
// time, switches on the slot and next/previous inputs, borrows the knife or
// the grenade for one quick strike or throw, and drives the head animator.
class kx_GunManager : public kx_Behaviour,
                      public kx_MobileWeaponSource,
                      public kx_WeaponAnimationManager {
    FPS_TYPE(kx_GunManager, kx_Behaviour)
public:
    enum class ChangeWeaponStyle : std::int32_t {
        HideAndDraw = 0,
        CounterStrike = 1,
        HideCompletelyAndThenDraw = 2
    };
    enum class AutoChangeOnPickup : std::int32_t {
        Always = 0,
        OnlyOnEmptySlots = 1,
        OnlyOnReplacements = 2,
        Never = 3
    };
    enum class PlayerClass : std::int32_t { Assault = 0, Recon = 1, Support = 2, Engineer = 3 };
    static constexpr int kSlotCount = 4;

    std::vector<fps::Ref<kx_Gun>> AllGuns;
    std::vector<fps::Ref<kx_Gun>> PlayerEquip;
    fps::Ref<kx_PlayerClassLoadout> m_AssaultClass, m_EngineerClass, m_ReconClass, m_SupportClass;
    int currentWeaponIndex = 0;
    float SwichTime = 1;      // s
    float PickUpTime = 2.5f;  // s
    ChangeWeaponStyle changeWeaponStyle = ChangeWeaponStyle::HideAndDraw;
    // "PlayerClass" in content.
    PlayerClass playerClass = PlayerClass::Assault;
    // "HeadAnimator" in content.
    fps::Ref<fps::Animator> headAnimator;
    fps::Ref<fps::AudioClip> SwitchFireAudioClip;
    fps::Ref<kx_Gun> CurrentGun;
    bool CanSwich = true;
    bool isGameStarted = false;
    AutoChangeOnPickup EquipPickUpMode = AutoChangeOnPickup::Always;
    int PreviousGun = 0;
    bool isFastFire = false;
    fps::Ref<fps::AudioSource> ASource;

    void ChangeCurrentWeaponTo(int nextSlotID);
    int SwitchNext() override;
    int SwitchPrevious() override;
    kx_Gun* GetCurrentWeapon() const;
    int GetCurrentGunID() const;
    kx_Gun* GetGunOnListById(int id) const;
    void AddWeaponToSlot(int slot, kx_Gun* weapon, bool addSlotIfNotExist);
    void TakeWeapon(kx_Gun* gun, bool forced);
    void OnReturnWeapon();
    void HeadAnimation(int state, float speed);
    void PlaySound(int id);
    bool HasAWeaponActive() const;
    void BlockAllWeapons();
    void ReleaseWeapons(bool takeFirst);
    void UnEquipEverything();
    void ChangeTo(int AllWeaponsIndex);
    void ChangeToInstant(int AllWeaponsIndex);
    void SetInfinityAmmoToAllEquippeds(bool infinity);
    // Applies the runtime setting "Weapon FOV" to every equipped weapon's camera.
    void OnGameSettingsChanged();
    // The quick actions of the quick melee and quick grenade inputs.
    void QuickKnife();
    void QuickThrow();
    // A weapon picked up: it takes the slot of its kind with the record's
    // ammunition, and is drawn as EquipPickUpMode says.
    void OnPickUpGun(const GunPickUpData& data);
    // The slot a weapon of this kind goes into.
    static int SlotFor(const kx_Gun& gun);

    int EquippedGunID(int index) const override;
    int CurrentGunID() const override { return GetCurrentGunID(); }
    void SetHeadAnimation(int state) override { HeadAnimation(state, 1); }
    fps::Animator* HeadAnimator() override;
    kx_PlayerReferences* AnimationPlayerReferences() override;

    void OnFrameTick() override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void SetupLoadout();
    void HandleInput();
    fps::Routine ChangeGun(int from, int to);
    kx_Gun* Slot(int slot) const;
    void RaiseChange(kx_Gun* gun);
    fps::Ref<kx_PlayerReferences> _playerReferences;
    fps::CallbackToken m_matchStartToken = 0;
    fps::CallbackToken m_settingsToken = 0;
    fps::CallbackToken m_pickUpToken = 0;
};

FPS_ENUM_RANGE(kx_GunManager::ChangeWeaponStyle, HideAndDraw, HideCompletelyAndThenDraw)
FPS_ENUM_RANGE(kx_GunManager::AutoChangeOnPickup, Always, Never)
FPS_ENUM_RANGE(kx_GunManager::PlayerClass, Assault, Engineer)
