/*
 * Keeps the player's weapons in numbered slots and decides which one is in hand. OnCreate fills
 * the slots from the class loadout, OnStart hides all weapons and draws the first, and OnFrameTick
 * turns input into switches and quick actions. An ordinary switch runs through the ChangeGun
 * routine, while a quick strike or throw borrows a slot until OnReturnWeapon gives it back. These
 * paths share currentWeaponIndex, PreviousGun, CanSwich and isFastFire, so a change to one path
 * has to leave all four consistent for the others.
 */
#include "fpskit/weapon/kx_GunManager.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/core/kx_SettingNames.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/weapon/kx_CrosshairBase.h"
#include "fpskit/weapon/kx_Gun.h"
#include "fpskit/weapon/kx_PlayerClassLoadout.h"

namespace {
const char* ClassName(kx_GunManager::PlayerClass c) {
    switch (c) {
        case kx_GunManager::PlayerClass::Assault:
            return "Assault";
        case kx_GunManager::PlayerClass::Recon:
            return "Recon";
        case kx_GunManager::PlayerClass::Support:
            return "Support";
        case kx_GunManager::PlayerClass::Engineer:
            return "Engineer";
    }
    return "Unknown";
}

// Accepts -1 for no weapon, or an index into the catalogue: with 12 weapons that is 0 to 11. When
// no game data is present the count is 0, so only -1 passes.
bool CheckLoadoutId(int id, const char* field, fps::LoadContext& ctx) {
    if (id == -1) return true;
    const kx_GameData* data = kx_GameData::Instance();
    const int count = data ? static_cast<int>(data->AllWeapons.size()) : 0;
    if (id >= 0 && id < count) return true;
    return ctx.FailAt(field, "weapon id " + std::to_string(id) +
                                 " is not in the weapon catalogue (0.." +
                                 std::to_string(count - 1) + ", or -1 for none)");
}
}  // namespace

void kx_PlayerClassLoadout::Reflect(fps::TypeBuilder<kx_PlayerClassLoadout>& b) {
    b.Field("Primary", &kx_PlayerClassLoadout::Primary)
        .Field("Secondary", &kx_PlayerClassLoadout::Secondary)
        .Field("Perks", &kx_PlayerClassLoadout::Perks)
        .Field("Letal", &kx_PlayerClassLoadout::Letal)
        .Validate([](kx_PlayerClassLoadout& l, fps::LoadContext& ctx) {
            // The chain stops at the first bad field, so one failure is reported at a time.
            return CheckLoadoutId(l.Primary, "Primary", ctx) &&
                   CheckLoadoutId(l.Secondary, "Secondary", ctx) &&
                   CheckLoadoutId(l.Perks, "Perks", ctx) && CheckLoadoutId(l.Letal, "Letal", ctx);
        });
}

void kx_GunManager::Reflect(fps::TypeBuilder<kx_GunManager>& b) {
    b.Field("AllGuns", &kx_GunManager::AllGuns)
        .Field("PlayerEquip", &kx_GunManager::PlayerEquip)
        .Field("m_AssaultClass", &kx_GunManager::m_AssaultClass)
        .Field("m_EngineerClass", &kx_GunManager::m_EngineerClass)
        .Field("m_ReconClass", &kx_GunManager::m_ReconClass)
        .Field("m_SupportClass", &kx_GunManager::m_SupportClass)
        .Field("currentWeaponIndex", &kx_GunManager::currentWeaponIndex)
        .Field("SwichTime", &kx_GunManager::SwichTime)
        .Field("PickUpTime", &kx_GunManager::PickUpTime)
        .Field("changeWeaponStyle", &kx_GunManager::changeWeaponStyle)
        .Field("PlayerClass", &kx_GunManager::playerClass)
        .Field("HeadAnimator", &kx_GunManager::headAnimator)
        .Field("SwitchFireAudioClip", &kx_GunManager::SwitchFireAudioClip)
        .Field("EquipPickUpMode", &kx_GunManager::EquipPickUpMode)
        .Operation("ChangeCurrentWeaponTo", &kx_GunManager::ChangeCurrentWeaponTo)
        .Operation("OnReturnWeapon", &kx_GunManager::OnReturnWeapon)
        .Operation("PlaySound", &kx_GunManager::PlaySound)
        .Operation("BlockAllWeapons", &kx_GunManager::BlockAllWeapons)
        .Operation("ReleaseWeapons", &kx_GunManager::ReleaseWeapons)
        .Operation("UnEquipEverything", &kx_GunManager::UnEquipEverything)
        .Operation("ChangeTo", &kx_GunManager::ChangeTo)
        .Operation("ChangeToInstant", &kx_GunManager::ChangeToInstant)
        .Operation("SetInfinityAmmoToAllEquippeds", &kx_GunManager::SetInfinityAmmoToAllEquippeds)
        .Operation("OnGameSettingsChanged", &kx_GunManager::OnGameSettingsChanged)
        .Validate([](kx_GunManager& m, fps::LoadContext& ctx) {
            // Limits the index to the slots that can exist, not to those filled. PlayerEquip may
            // still be shorter, which Slot answers with null.
            if (m.currentWeaponIndex < 0 || m.currentWeaponIndex >= kSlotCount)
                return ctx.FailAt("currentWeaponIndex", "a slot is 0 to 3");
            if (m.SwichTime < 0) return ctx.FailAt("SwichTime", "a switch takes 0 s or more");
            return true;
        });
}

// An index outside the list and an empty slot both give null, so callers need just one check.
kx_Gun* kx_GunManager::Slot(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(PlayerEquip.size())) return nullptr;
    return PlayerEquip[static_cast<std::size_t>(slot)].Get();
}

// An empty hand raises nothing here. UnEquipEverything sends -1 itself for that case.
void kx_GunManager::RaiseChange(kx_Gun* gun) {
    if (gun) kx_EventHandler::ChangeWeaponEvent(gun->GunID);
}

void kx_GunManager::OnCreate() {
    kx_Behaviour::OnCreate();
    ASource.Reset(GetComponent<fps::AudioSource>());
    _playerReferences.Reset(Owner().GetComponentInParent<kx_PlayerReferences>(true));
    // Registers with the player only if no manager is set there yet.
    if (auto* refs = _playerReferences.Get(); refs && !refs->gunManager)
        refs->gunManager.Reset(this);
    // A holder whose weapons the editor did not list owns the ones below it.
    if (AllGuns.empty()) {
        std::vector<kx_Gun*> found;
        Owner().GetComponentsInChildren(found, true);
        for (kx_Gun* g : found)
            AllGuns.emplace_back(g);
    }
    // Comes last because the loadout's ids are looked up in AllGuns, which must be filled by then.
    SetupLoadout();
}

void kx_GunManager::SetupLoadout() {
    kx_PlayerClassLoadout* loadout = nullptr;
    switch (playerClass) {
        case PlayerClass::Assault:
            loadout = m_AssaultClass.Get();
            break;
        case PlayerClass::Recon:
            loadout = m_ReconClass.Get();
            break;
        case PlayerClass::Support:
            loadout = m_SupportClass.Get();
            break;
        case PlayerClass::Engineer:
            loadout = m_EngineerClass.Get();
            break;
    }
    // Without a loadout the slots keep whatever they already held, and none of the weapons gets
    // its Initialized call from here.
    if (!loadout) {
        fps::Log::Error(std::string("Player Class Loadout has not been assigned for the class ") +
                        ClassName(playerClass));
        return;
    }
    // Slots 0 to 3 are Primary, Secondary, Letal and Perks. The quick actions and SlotFor count on
    // a grenade in 2 and a knife in 3. An id that no carried weapon has yields null and empties
    // the slot.
    AddWeaponToSlot(0, GetGunOnListById(loadout->Primary), true);
    AddWeaponToSlot(1, GetGunOnListById(loadout->Secondary), true);
    AddWeaponToSlot(2, GetGunOnListById(loadout->Letal), true);
    AddWeaponToSlot(3, GetGunOnListById(loadout->Perks), true);
    for (auto& g : PlayerEquip)
        if (g) g->Initialized();
}

// Replaces whatever the slot held without hiding it, so callers must do that first. Negative slots
// are ignored.
void kx_GunManager::AddWeaponToSlot(int slot, kx_Gun* weapon, bool addSlotIfNotExist) {
    if (slot < 0) return;
    if (slot >= static_cast<int>(PlayerEquip.size())) {
        if (!addSlotIfNotExist) {
            fps::Log::Warning("Weapon slot " + std::to_string(slot) + " has not been preassigned.");
            return;
        }
        // Growing the list leaves any slots in between empty: putting a weapon in slot 3 of a list
        // of two also creates an empty slot 2.
        PlayerEquip.resize(static_cast<std::size_t>(slot) + 1);
    }
    PlayerEquip[static_cast<std::size_t>(slot)].Reset(weapon);
}

// Searches the carried weapons by GunID, not by position. The first match wins if an id occurs
// twice.
kx_Gun* kx_GunManager::GetGunOnListById(int id) const {
    for (const auto& g : AllGuns)
        if (g && g->GunID == id) return g.Get();
    return nullptr;
}

void kx_GunManager::OnStart() {
    for (auto& g : PlayerEquip)
        if (g) g->Setup(true);
    // Everything carried is hidden first, so the one drawn below is the only weapon showing.
    for (auto& g : AllGuns)
        if (g) g->Owner().SetActive(false);
    if (auto* strip = kx_WeaponLoadoutUIBase::Instance()) strip->SetLoadout(PlayerEquip);
    kx_Gun* first = Slot(currentWeaponIndex);
    // This draw is not forced, so if CanSwich has been cleared the weapon stays hidden, although
    // the change is still announced.
    TakeWeapon(first, false);
    RaiseChange(first);
}

void kx_GunManager::OnEnabled() {
    kx_Behaviour::OnEnabled();
    // A token of 0 means not subscribed. Testing it stops a repeated enable from adding a second
    // handler, which would run each event twice.
    if (!m_matchStartToken)
        m_matchStartToken =
            kx_EventHandler::onMatchStart.Subscribe([this] { isGameStarted = true; });
    if (!m_settingsToken)
        m_settingsToken =
            kx_EventHandler::onGameSettingsChange.Subscribe([this] { OnGameSettingsChanged(); });
    if (!m_pickUpToken)
        m_pickUpToken = kx_EventHandler::onPickUpGun.Subscribe(
            [this](const GunPickUpData& data) { OnPickUpGun(data); });
}

void kx_GunManager::OnDisabled() {
    kx_Behaviour::OnDisabled();
    // The handlers hold a pointer to this manager, so they must be gone before it is. Clearing the
    // tokens afterwards lets the next enable subscribe again.
    if (m_matchStartToken) kx_EventHandler::onMatchStart.Unsubscribe(m_matchStartToken);
    if (m_settingsToken) kx_EventHandler::onGameSettingsChange.Unsubscribe(m_settingsToken);
    if (m_pickUpToken) kx_EventHandler::onPickUpGun.Unsubscribe(m_pickUpToken);
    m_matchStartToken = m_settingsToken = m_pickUpToken = 0;
}

void kx_GunManager::OnGameSettingsChanged() {
    kx_GameData* data = kx_GameData::Instance();
    if (!data) return;
    std::optional<float> fov = data->RuntimeSettings().GetFloat(kWeaponFovSetting);
    // A setting that was never stored leaves the weapon cameras as they are.
    if (!fov) return;
    for (auto& g : PlayerEquip)
        if (g) g->SetDefaultWeaponCameraFOV(*fov);
}

void kx_GunManager::OnFrameTick() {
    // Input goes first so that CurrentGun already shows a slot chosen in this frame.
    HandleInput();
    CurrentGun.Reset(Slot(currentWeaponIndex));
}

void kx_GunManager::HandleInput() {
    for (int i = 0; i < kSlotCount; ++i) {
        // Input numbers the slots from 1, the list from 0. If several keys are pressed in one
        // frame, the lowest slot wins.
        if (kx_GameInput::WeaponSlot(i + 1)) {
            ChangeCurrentWeaponTo(i);
            break;
        }
    }
    if (kx_GameInput::QuickMelee(GameInputType::Down)) {
        kx_Gun* k = Slot(3);
        // The knife must allow quick use and not be in hand already. isFastFire keeps one quick
        // action from starting inside another, which would lose the slot to return to.
        if (k && k->m_AllowQuickFire && currentWeaponIndex != 3 && !isFastFire) QuickKnife();
    }
    if (kx_GameInput::QuickNade(GameInputType::Down)) {
        kx_Gun* g = Slot(2);
        // A throw also needs a grenade left and its fire rate passed.
        if (g && g->m_AllowQuickFire && g->bulletsLeft() > 0 && g->FireRatePassed() &&
            currentWeaponIndex != 2 && !isFastFire)
            QuickThrow();
    }
    if (!PlayerEquip.empty()) {
        if (kx_GameInput::Binding("NextWeapon", GameInputType::Down)) SwitchNext();
        if (kx_GameInput::Binding("PreviousWeapon", GameInputType::Down)) SwitchPrevious();
    }
}

int kx_GunManager::SwitchNext() {
    if (PlayerEquip.empty()) return 0;
    // Going forward alternates between the first two slots: 0 leads to 1 and 1 to 0, while 2 leads
    // to 1 and 3 to 0.
    int next = (currentWeaponIndex + 1) % 2;
    fps::Log::Info("SwitchNext " + std::to_string(next));
    // The result 0 is also a valid slot number, so it does not tell a caller whether the switch
    // happened.
    if (!Slot(next)) return 0;
    ChangeCurrentWeaponTo(next);
    return currentWeaponIndex;
}

int kx_GunManager::SwitchPrevious() {
    const int n = static_cast<int>(PlayerEquip.size());
    if (n < 1) return 0;
    // Going backward visits every slot: with four of them, 0 wraps to 3 and 3 leads to 2. An empty
    // slot stops the move instead of being skipped. The remainder matters when the current index
    // lies beyond a shorter list.
    int prev = currentWeaponIndex == 0 ? n - 1 : (currentWeaponIndex - 1) % n;
    if (!Slot(prev)) return 0;
    ChangeCurrentWeaponTo(prev);
    return currentWeaponIndex;
}

void kx_GunManager::ChangeCurrentWeaponTo(int nextSlotID) {
    // A quick action borrows a slot and returns on its own: a switch now
    // would overwrite the slot to return to and leave two weapons in hand.
    if (isFastFire) return;
    if (nextSlotID == currentWeaponIndex) return;
    kx_Gun* next = Slot(nextSlotID);
    // The weapon itself can refuse to be drawn. Nothing has been changed at this point, so the
    // present one stays in hand.
    if (!next || !next->CanBeTaken()) return;
    PreviousGun = currentWeaponIndex;
    // The routine gets both slots as arguments, so it does not depend on the index changed below.
    // The index moves at once, and other code sees the new slot while the old weapon is still
    // being put away.
    StartRoutine(ChangeGun(currentWeaponIndex, nextSlotID));
    currentWeaponIndex = nextSlotID;
}

// Puts one weapon away, waits as the style demands, then draws the other. CanSwich stays false
// meanwhile, so an unforced TakeWeapon is refused until the draw at the end.
fps::Routine kx_GunManager::ChangeGun(int from, int to) {
    CanSwich = false;
    if (auto* strip = kx_WeaponLoadoutUIBase::Instance()) strip->SetEquippedSlot(to);
    kx_Gun* old = Slot(from);
    // DisableWeapon's result is used as a wait by HideCompletelyAndThenDraw only. HideAndDraw
    // waits for the fixed SwichTime, and CounterStrike does not wait at all.
    float t = old ? old->DisableWeapon(false) : 0;
    switch (changeWeaponStyle) {
        case ChangeWeaponStyle::HideAndDraw:
            if (auto* a = headAnimator.Get()) a->Play("SwichtGun", 0, 0);
            co_await fps::WaitSeconds{SwichTime};
            break;
        case ChangeWeaponStyle::HideCompletelyAndThenDraw:
            if (auto* a = headAnimator.Get()) a->Play("SwichtGun", 0, 0);
            co_await fps::WaitSeconds{t};
            break;
        case ChangeWeaponStyle::CounterStrike:
            if (old) old->Owner().SetActive(false);
            break;
    }
    // Sweeps every carried weapon, not just the old one, so nothing left showing ends up beside
    // the new weapon.
    for (auto& g : AllGuns)
        if (g && g->Owner().ActiveSelf()) g->Owner().SetActive(false);
    // The slot is read only now, so a weapon put into it during the wait is the one drawn.
    kx_Gun* next = Slot(to);
    // Forced, because this routine itself cleared CanSwich.
    TakeWeapon(next, true);
    RaiseChange(next);
}

kx_Gun* kx_GunManager::GetCurrentWeapon() const {
    // CurrentGun is refreshed once per frame. The slot is the fallback while it is empty, as
    // before the first frame.
    if (CurrentGun) return CurrentGun.Get();
    return Slot(currentWeaponIndex);
}

int kx_GunManager::GetCurrentGunID() const {
    kx_Gun* g = GetCurrentWeapon();
    return g ? g->GunID : -1;
}

int kx_GunManager::EquippedGunID(int index) const {
    kx_Gun* g = Slot(index);
    return g ? g->GunID : -1;
}

// Does not hide any other weapon, so callers do that beforehand. An accepted call sets CanSwich
// again even when there is no weapon to show.
void kx_GunManager::TakeWeapon(kx_Gun* gun, bool forced) {
    if (!CanSwich && !forced) return;
    if (gun) gun->Owner().SetActive(true);
    CanSwich = true;
}

void kx_GunManager::QuickKnife() {
    kx_Gun* k = Slot(3);
    // Checked before any state changes, so a slot holding something else leaves the weapon in hand
    // untouched.
    if (!k || k->Info.Type != GunType::Knife) return;
    isFastFire = true;
    // From slot 0 this stores 0 and makes 3 current. OnReturnWeapon reads the stored slot, so it
    // must be set before the callback is handed over.
    PreviousGun = currentWeaponIndex;
    currentWeaponIndex = 3;
    if (kx_Gun* prev = Slot(PreviousGun)) prev->Owner().SetActive(false);
    k->Owner().SetActive(true);
    k->QuickMelee([this] { OnReturnWeapon(); });
    CanSwich = false;
}

// Works like QuickKnife but borrows slot 2, and the weapon comes back through the same callback.
void kx_GunManager::QuickThrow() {
    kx_Gun* g = Slot(2);
    if (!g || g->Info.Type != GunType::Grenade) return;
    isFastFire = true;
    PreviousGun = currentWeaponIndex;
    currentWeaponIndex = 2;
    if (kx_Gun* prev = Slot(PreviousGun)) prev->Owner().SetActive(false);
    g->Owner().SetActive(true);
    g->FastGrenadeFire([this] { OnReturnWeapon(); });
    CanSwich = false;
}

int kx_GunManager::SlotFor(const kx_Gun& gun) {
    switch (gun.Info.Type) {
        case GunType::Pistol:
            return 1;
        case GunType::Grenade:
            return 2;
        case GunType::Knife:
            return 3;
        // Shotguns, rifles and whatever else is not a sidearm, grenade or knife share the first
        // slot.
        default:
            return 0;
    }
}

void kx_GunManager::OnPickUpGun(const GunPickUpData& data) {
    kx_Gun* gun = GetGunOnListById(data.ID);
    if (!gun) {
        fps::Log::Warning("Picked up weapon " + std::to_string(data.ID) +
                          " is not carried by the player");
        return;
    }
    // A quick strike or throw holds a borrowed slot; swapping weapons under
    // it would leave two in hand.
    if (isFastFire) return;
    const int slot = SlotFor(*gun);
    kx_Gun* replaced = Slot(slot);
    // Picking up a weapon already in its slot changes nothing, so its bullets and clips are not
    // added.
    if (replaced == gun) return;
    if (replaced) replaced->Owner().SetActive(false);
    AddWeaponToSlot(slot, gun, true);
    gun->Setup(true);
    // The counts are applied after Setup so that they have the last word. Bullets are capped at
    // one magazine: 45 for a magazine of 30 gives 30. Zero or less keeps the weapon's own count.
    if (data.Bullets > 0) gun->SetBulletsLeft(std::min(data.Bullets, gun->BulletsPerMagazine()));
    if (data.Clips > 0) gun->numberOfClips = data.Clips;
    if (auto* strip = kx_WeaponLoadoutUIBase::Instance()) strip->ReplaceSlot(slot, gun);

    // The weapon in hand left its slot: the new one is drawn whatever the mode.
    if (slot == currentWeaponIndex) {
        // ChangeCurrentWeaponTo returns early when the slot is already current, so the draw has to
        // be done here.
        if (auto* strip = kx_WeaponLoadoutUIBase::Instance()) strip->SetEquippedSlot(slot);
        TakeWeapon(gun, true);
        RaiseChange(gun);
        return;
    }
    bool draw = false;
    switch (EquipPickUpMode) {
        case AutoChangeOnPickup::Always:
            draw = true;
            break;
        case AutoChangeOnPickup::OnlyOnEmptySlots:
            // The slot has been filled by now, so what it held before is judged from the saved
            // pointer.
            draw = replaced == nullptr;
            break;
        case AutoChangeOnPickup::OnlyOnReplacements:
            draw = replaced != nullptr;
            break;
        case AutoChangeOnPickup::Never:
            break;
    }
    // An ordinary switch, so the new weapon may still refuse and stay stowed in its slot.
    if (draw) ChangeCurrentWeaponTo(slot);
}

void kx_GunManager::OnReturnWeapon() {
    // The borrowed weapon is hidden while the index still points to it. Only then does the index
    // go back to the slot in use before.
    if (kx_Gun* cur = Slot(currentWeaponIndex)) cur->Owner().SetActive(false);
    currentWeaponIndex = PreviousGun;
    kx_Gun* back = Slot(currentWeaponIndex);
    if (back) back->Owner().SetActive(true);
    CanSwich = true;
    isFastFire = false;
    RaiseChange(back);
}

void kx_GunManager::HeadAnimation(int state, float) {
    fps::Animator* a = headAnimator.Get();
    if (!a) return;
    // States 0 to 2 are passed on as the Reload parameter, and 3 plays Insert from its start.
    // Other values do nothing.
    if (state >= 0 && state <= 2)
        a->SetInteger("Reload", state);
    else if (state == 3)
        a->Play("Insert", 0, 0);
}

fps::Animator* kx_GunManager::HeadAnimator() {
    return headAnimator.Get();
}

kx_PlayerReferences* kx_GunManager::AnimationPlayerReferences() {
    return _playerReferences.Get();
}

void kx_GunManager::PlaySound(int id) {
    // Only sound 0 exists, the one SwitchFireMode asks for. Other ids are silently ignored.
    if (id != 0) return;
    if (auto* s = ASource.Get(); s && SwitchFireAudioClip)
        s->PlayOneShot(SwitchFireAudioClip.Get());
}

bool kx_GunManager::HasAWeaponActive() const {
    for (const auto& g : PlayerEquip)
        if (g && g->Owner().ActiveSelf()) return true;
    return false;
}

namespace {
void BlockCrosshair(bool block) {
    kx_CrosshairBase* crosshair = kx_CrosshairBase::Instance();
    if (!crosshair) return;
    crosshair->Block = block;
    crosshair->Show(!block);
}
}  // namespace

// Hides the weapons but keeps slots and index, so ReleaseWeapons can bring one back. An unforced
// TakeWeapon is refused until then.
void kx_GunManager::BlockAllWeapons() {
    for (auto& g : PlayerEquip)
        if (g) g->Owner().SetActive(false);
    BlockCrosshair(true);
    CanSwich = false;
}

void kx_GunManager::ReleaseWeapons(bool takeFirst) {
    // Must be set before the TakeWeapon call below, which is not forced and would otherwise do
    // nothing.
    CanSwich = true;
    BlockCrosshair(false);
    // A weapon that is already showing stays, so a second one is not drawn beside it.
    if (HasAWeaponActive()) return;
    TakeWeapon(Slot(takeFirst ? 0 : currentWeaponIndex), false);
}

void kx_GunManager::UnEquipEverything() {
    for (auto& g : PlayerEquip) {
        if (g) g->Owner().SetActive(false);
        // The slots are emptied but not removed, and the weapons remain in AllGuns, where a later
        // pick-up can find them.
        g.Reset(nullptr);
    }
    BlockCrosshair(true);
    kx_EventHandler::ChangeWeaponEvent(-1);
}

// The argument is a position in AllGuns, neither a slot nor a GunID.
void kx_GunManager::ChangeTo(int AllWeaponsIndex) {
    if (AllWeaponsIndex < 0 || AllWeaponsIndex >= static_cast<int>(AllGuns.size())) return;
    if (currentWeaponIndex >= static_cast<int>(PlayerEquip.size())) return;
    // Both slots are the same here: the routine puts away what it finds at its start and draws
    // what the slot holds after its wait.
    StartRoutine(ChangeGun(currentWeaponIndex, currentWeaponIndex));
    PlayerEquip[static_cast<std::size_t>(currentWeaponIndex)] =
        AllGuns[static_cast<std::size_t>(AllWeaponsIndex)];
}

// Swaps within one call, with no routine, animation or wait. An empty entry in AllGuns clears the
// slot and raises no change.
void kx_GunManager::ChangeToInstant(int AllWeaponsIndex) {
    if (AllWeaponsIndex < 0 || AllWeaponsIndex >= static_cast<int>(AllGuns.size())) return;
    if (currentWeaponIndex >= static_cast<int>(PlayerEquip.size())) return;
    if (kx_Gun* cur = Slot(currentWeaponIndex)) cur->Owner().SetActive(false);
    kx_Gun* next = AllGuns[static_cast<std::size_t>(AllWeaponsIndex)].Get();
    if (next) next->Owner().SetActive(true);
    PlayerEquip[static_cast<std::size_t>(currentWeaponIndex)].Reset(next);
    RaiseChange(next);
}

void kx_GunManager::SetInfinityAmmoToAllEquippeds(bool infinity) {
    // Reaches every carried weapon, not only those in slots, so one equipped later has the setting
    // too.
    for (auto& g : AllGuns)
        if (g) g->SetInifinityAmmo(infinity);
}
