// The weapon manager: slots from the loadout, switching, quick knife and
// quick throw, and what it refuses.
#include <algorithm>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/LoadContext.h"
#include "engine/input/KeyCode.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/weapon/kx_CrosshairBase.h"
#include "fpskit/weapon/kx_GunManager.h"
#include "fpskit/weapon/kx_PlayerClassLoadout.h"
#include "tests/fpskit/weapon/GunFixture.h"

namespace fps::test {
namespace {

KeyCode Key(char c) {
    // Relies on key codes for digits and lower case letters being equal to their character codes,
    // so Key('2') is code 50. Pass 'r', not 'R'.
    return static_cast<KeyCode>(c);
}

// Displays that write down what the manager and the weapons tell them.
class RecordingLoadoutStrip : public kx_WeaponLoadoutUIBase {
    FPS_TYPE(RecordingLoadoutStrip, kx_WeaponLoadoutUIBase)
public:
    std::vector<kx_Gun*> loadout;
    std::vector<int> equipped;
    std::vector<std::pair<int, kx_Gun*>> replaced;
    void SetLoadout(const std::vector<Ref<kx_Gun>>& weapons) override {
        // Holds just the latest list, whereas the two vectors below it grow with each call and so
        // show how often and in what order the manager reported.
        loadout.clear();
        for (const auto& w : weapons)
            loadout.push_back(w.Get());
    }
    void SetEquippedSlot(int slotID) override { equipped.push_back(slotID); }
    void ReplaceSlot(int slotID, kx_Gun* newWeapon) override {
        replaced.emplace_back(slotID, newWeapon);
    }
};
// Nothing to describe: the recorded values are set by the test run and not by content.
void RecordingLoadoutStrip::Reflect(TypeBuilder<RecordingLoadoutStrip>&) {}

// Keeps the sequence of show and hide calls. The Block flag that the tests read is inherited from
// the base.
class RecordingCrosshair : public kx_CrosshairBase {
    FPS_TYPE(RecordingCrosshair, kx_CrosshairBase)
public:
    std::vector<bool> shown;
    void Show(bool active) override { shown.push_back(active); }
};
void RecordingCrosshair::Reflect(TypeBuilder<RecordingCrosshair>&) {}

// Remembers the last weapon and its rounds at the time of the call, so a later change of the
// magazine does not alter lastBullets. A null weapon is recorded as -1, which cannot be confused
// with an empty magazine.
class RecordingReadout : public kx_EquippedWeaponUIBase {
    FPS_TYPE(RecordingReadout, kx_EquippedWeaponUIBase)
public:
    kx_GunBase* last = nullptr;
    int lastBullets = -1;
    void SetAmmoOf(kx_GunBase* gun) override {
        last = gun;
        lastBullets = gun ? gun->bulletsLeft() : -1;
    }
};
void RecordingReadout::Reflect(TypeBuilder<RecordingReadout>&) {}

// Puts four weapons under the holder and prepares a loadout, but leaves the manager to
// MakeManager. A test can thus change the loadout or add a weapon first, since the manager takes
// its slots from them when it starts.
class GunManagerTest : public GunTest {
protected:
    void SetUp() override {
        GunTest::SetUp();
        grenadeBody = &world().Templates().Create("GrenadeBody");
        rifle = MakeGun(kRifle);
        pistol = MakeGun(kPistol);
        // One grenade in the magazine and two in reserve, the numbers that the throw tests count
        // down from.
        grenade = MakeGun(kGrenade, [this](kx_Gun& g) {
            g.bulletsPerClip = 1;
            g.numberOfClips = 2;
            g.grenade.Reset(grenadeBody);
        });
        knife = MakeGun(kKnife);
        // The asset database owns the loadout from here on; the fixture keeps a plain pointer to
        // edit it.
        loadout = static_cast<kx_PlayerClassLoadout*>(
            world().Assets().Adopt("test/assault", std::make_unique<kx_PlayerClassLoadout>()));
        // The four fields become slots 0 to 3 in this order: rifle, pistol, grenade, knife. The
        // tests use these slot numbers throughout.
        loadout->Primary = kRifle;
        loadout->Secondary = kPistol;
        loadout->Letal = kGrenade;
        loadout->Perks = kKnife;
        kx_EventHandler::onChangeWeapon.Subscribe([this](int id) { changes.push_back(id); });
    }

    kx_GunManager* MakeManager(const std::function<void(kx_GunManager&)>& configure = {}) {
        // The holder is off while the manager is added and configured, so its activation sees the
        // loadout and the caller's settings. The weapons are children of the holder and go
        // inactive in the scene with it, though their own flags do not change.
        holder->SetActive(false);
        manager = holder->AddComponent<kx_GunManager>();
        manager->m_AssaultClass.Reset(loadout);
        if (configure) configure(*manager);
        holder->SetActive(true);
        // One frame lets the manager finish its start before the test acts.
        world().Step();
        // Drops whatever the start itself reported, so that a test finds just the switches it
        // caused.
        changes.clear();
        return manager;
    }
    // Counts by each weapon's own flag and not by whether its parents are active. It knows the
    // fixture's four weapons; one made inside a test, such as a sniper, is not counted.
    int ActiveWeapons() const {
        int n = 0;
        for (kx_Gun* g : {rifle, pistol, grenade, knife})
            if (g->Owner().ActiveSelf()) ++n;
        return n;
    }

    SceneObject* grenadeBody = nullptr;
    kx_Gun *rifle = nullptr, *pistol = nullptr, *grenade = nullptr, *knife = nullptr;
    kx_PlayerClassLoadout* loadout = nullptr;
    kx_GunManager* manager = nullptr;
    std::vector<int> changes;
};

TEST_F(GunManagerTest, TheLoadoutFillsFourSlotsAndOnlyTheFirstIsInHand) {
    MakeManager();
    ASSERT_EQ(manager->PlayerEquip.size(), 4u);
    EXPECT_EQ(manager->PlayerEquip[0].Get(), rifle);
    EXPECT_EQ(manager->PlayerEquip[1].Get(), pistol);
    EXPECT_EQ(manager->PlayerEquip[2].Get(), grenade);
    EXPECT_EQ(manager->PlayerEquip[3].Get(), knife);
    EXPECT_TRUE(rifle->Owner().ActiveSelf());
    // MakeGun leaves all four active, so a count of 1 shows that the manager put the other three
    // away.
    EXPECT_EQ(ActiveWeapons(), 1);
    EXPECT_EQ(refs->gunManager.Get(), manager);
    EXPECT_EQ(manager->GetCurrentGunID(), kRifle);
}

TEST_F(GunManagerTest, AMissingLoadoutOrAWeaponNotCarriedLeavesSlotsEmpty) {
    // The id is valid in the catalogue, but no such weapon was made, so slot 1 exists and holds
    // null. The slot count stays at 4 and the later slots do not move up.
    loadout->Secondary = kSniper;  // not under the holder
    MakeManager();
    ASSERT_EQ(manager->PlayerEquip.size(), 4u);
    EXPECT_FALSE(manager->PlayerEquip[1]);
    Tap(Key('2'));
    // Long enough for a switch to have finished, so an index still at 0 means that it was refused
    // and not merely delayed.
    StepSeconds(1.5);
    EXPECT_EQ(manager->currentWeaponIndex, 0) << "an empty slot cannot be chosen";

    holder->SetActive(false);
    // A second manager on the same holder, with no loadout assigned for any class. Choosing Recon
    // lets the test check that the log names the class in question.
    auto* bare = holder->AddComponent<kx_GunManager>();
    bare->playerClass = kx_GunManager::PlayerClass::Recon;
    holder->SetActive(true);
    EXPECT_TRUE(
        tw.log().Contains("Player Class Loadout has not been assigned for the class Recon"));
    EXPECT_TRUE(bare->PlayerEquip.empty());
}

TEST_F(GunManagerTest, SwitchingToTheSlotInHandDoesNothing) {
    MakeManager();
    Tap(Key('1'));
    // Checked right after the tap: a started switch would hold this flag at false until its time
    // is over.
    EXPECT_TRUE(manager->CanSwich) << "no switch routine started";
    StepSeconds(1.5);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(rifle->Owner().ActiveSelf());
    EXPECT_EQ(manager->PreviousGun, 0);
}

TEST_F(GunManagerTest, HideAndDrawShowsTheNewWeaponAfterTheSwitchTime) {
    MakeManager([](kx_GunManager& m) { m.SwichTime = 1; });
    Tap(Key('2'));
    // The index moves at once, while the weapons trade places only when the switch time is over.
    // Code that reads the index during a switch therefore gets the slot to come, not the weapon
    // still being put away.
    EXPECT_EQ(manager->currentWeaponIndex, 1);
    EXPECT_FALSE(manager->CanSwich);
    // The tap already took one frame, so this ends at about 0.93 s of the 1 s switch time. The
    // next 0.2 s carry it to about 1.13 s.
    StepSeconds(0.9);
    EXPECT_FALSE(pistol->Owner().ActiveSelf()) << "not yet";
    EXPECT_TRUE(changes.empty());
    StepSeconds(0.2);
    EXPECT_TRUE(pistol->Owner().ActiveSelf()) << "now";
    EXPECT_FALSE(rifle->Owner().ActiveSelf());
    EXPECT_TRUE(manager->CanSwich);
    // The change is reported once, with the weapon's catalogue id and not its slot, and not before
    // the new weapon is shown.
    EXPECT_EQ(changes, std::vector<int>{kPistol});
}

TEST_F(GunManagerTest, NextAndPreviousFollowTheirCycles) {
    struct Case {
        int from;
        bool next;
        int expected;
    } cases[] = {
        {2, true, 1},   // (2 + 1) mod 2: next only alternates slots 0 and 1
        {2, false, 1},  // previous walks every slot
        {0, false, 3},  // and wraps to the last
        {0, true, 1},  {1, true, 0},
    };
    MakeManager([](kx_GunManager& m) {
        m.changeWeaponStyle = kx_GunManager::ChangeWeaponStyle::CounterStrike;
    });
    for (const Case& c : cases) {
        // Written directly to set up the case without playing a switch. The weapon in hand may not
        // match the index, so just the returned slot is checked.
        manager->currentWeaponIndex = c.from;
        int got = c.next ? manager->SwitchNext() : manager->SwitchPrevious();
        EXPECT_EQ(got, c.expected) << "from " << c.from << (c.next ? " next" : " previous");
        world().Step();
    }
}

TEST_F(GunManagerTest, AQuickKnifeDuringAReloadReturnsToTheRifleAndTheReloadResumes) {
    MakeManager();
    // Takes five of the 30 rounds to give the reload something to fill.
    for (int i = 0; i < 5; ++i)
        rifle->SetBulletsLeft(rifle->bulletsLeft() - 1);
    Tap(Key('r'));
    StepSeconds(0.4);
    ASSERT_TRUE(rifle->isReloading);
    // Remembered before the strike, to prove that breaking off the reload neither adds nor loses
    // rounds.
    const int magazine = rifle->bulletsLeft();
    Tap(Key('v'));
    EXPECT_TRUE(knife->Owner().ActiveSelf());
    EXPECT_FALSE(rifle->Owner().ActiveSelf());
    EXPECT_TRUE(manager->isFastFire);
    // No animator is set up, so the strike has no length to wait for and a few frames are enough
    // to return to the rifle.
    StepSeconds(0.2);
    EXPECT_TRUE(rifle->Owner().ActiveSelf()) << "the strike has no animation length here";
    EXPECT_FALSE(knife->Owner().ActiveSelf());
    EXPECT_FALSE(manager->isFastFire);
    EXPECT_EQ(manager->currentWeaponIndex, 0);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), kRifle);
    EXPECT_EQ(rifle->bulletsLeft(), magazine) << "the interrupted reload added nothing yet";
    // A full reload time plus a margin for drawing the rifle again, which is enough even if the
    // resumed reload starts from the beginning.
    StepSeconds(rifle->ReloadTime() + 0.6);
    EXPECT_FALSE(rifle->isReloading);
    EXPECT_EQ(rifle->bulletsLeft(), rifle->BulletsPerMagazine()) << "the reload resumed";
}

TEST_F(GunManagerTest, AQuickThrowWaitsForItsReleaseAndIgnoresSlotPresses) {
    MakeManager();
    StepSeconds(1.5);  // past the grenade's fire rate
    // Guards the timing below: by the check for zero projectiles about 0.37 s have passed, two
    // taps of one frame and the 0.3 s between them, which has to be less than the delay.
    ASSERT_GE(grenade->DelayFire, 0.5f) << "the release comes after the (empty) draw";
    Tap(Key('g'));
    ASSERT_TRUE(manager->isFastFire);
    EXPECT_TRUE(grenade->Owner().ActiveSelf());
    StepSeconds(0.3);
    Tap(Key('2'));  // would overwrite the slot to return to
    // The slot to return to must still be 0. Had the press been accepted, the throw would end with
    // the wrong weapon in hand.
    EXPECT_EQ(manager->PreviousGun, 0);
    EXPECT_EQ(grenade->ProjectilesThrown(), 0) << "not yet released";
    // Covers the rest of the delay as well as the refill and the return to the rifle.
    StepSeconds(grenade->DelayFire + 1.5);
    EXPECT_EQ(grenade->ProjectilesThrown(), 1);
    EXPECT_FALSE(grenade->grenadeFired);
    EXPECT_FALSE(manager->isFastFire);
    EXPECT_EQ(manager->currentWeaponIndex, 0);
    EXPECT_TRUE(rifle->Owner().ActiveSelf());
    EXPECT_EQ(ActiveWeapons(), 1) << "one weapon in hand";
    EXPECT_EQ(grenade->bulletsLeft(), 1) << "a round back from the reserve after the throw";
    // The grenade began with one loaded and two in reserve. The throw empties the magazine, the
    // refill takes one from the reserve, and one loaded and one in reserve remain.
    EXPECT_EQ(grenade->numberOfClips, 1);
}

TEST_F(GunManagerTest, TheLastGrenadeWithoutReserveReturnsToThePreviousWeapon) {
    MakeManager();
    // Leaves the loaded grenade as the last one, so after the throw there is nothing to refill
    // with.
    grenade->numberOfClips = 0;
    Tap(Key('3'));
    // Here the grenade is drawn as an ordinary weapon and not by the quick throw key, so the full
    // switch has to pass before it can be fired.
    StepSeconds(1.6);
    ASSERT_TRUE(grenade->Owner().ActiveSelf());
    Tap(KeyCode::Mouse0);
    StepSeconds(grenade->DelayFire + 0.5);
    EXPECT_EQ(grenade->ProjectilesThrown(), 1);
    // Nothing was pressed to leave the slot: running out of grenades is what brings the rifle
    // back.
    EXPECT_EQ(manager->currentWeaponIndex, 0);
    EXPECT_TRUE(rifle->Owner().ActiveSelf());
    EXPECT_FALSE(grenade->Owner().ActiveSelf());
}

TEST_F(GunManagerTest, AnEmptyWeaponIsTakenOnlyWhenItAllowsIt) {
    MakeManager([](kx_GunManager& m) { m.SwichTime = 0.2f; });
    // Both the magazine and the reserve are emptied, so that no ammunition is left to make the
    // weapon usable.
    pistol->SetBulletsLeft(0);
    pistol->numberOfClips = 0;
    pistol->canBeTakenWhenIsEmpty = false;
    Tap(Key('2'));
    StepSeconds(0.5);
    EXPECT_EQ(manager->currentWeaponIndex, 0);
    EXPECT_TRUE(rifle->Owner().ActiveSelf());
    // The flag is the one thing that differs from the first attempt, so it alone explains why the
    // same key press now succeeds.
    pistol->canBeTakenWhenIsEmpty = true;
    Tap(Key('2'));
    StepSeconds(0.5);
    EXPECT_EQ(manager->currentWeaponIndex, 1);
    EXPECT_TRUE(pistol->Owner().ActiveSelf());
}

// Adds recording displays to the manager scene. They are created in SetUp, before a test calls
// MakeManager, so the manager finds them when it starts and its first reports are recorded too.
class GunManagerHudTest : public GunManagerTest {
protected:
    void SetUp() override {
        GunManagerTest::SetUp();
        // The test's own component types are not part of the kit's registration and have to be
        // registered before they are added to an object.
        Register<RecordingLoadoutStrip>();
        Register<RecordingCrosshair>();
        Register<RecordingReadout>();
        SceneObject& hud = world().CreateObject("Hud");
        strip = hud.AddComponent<RecordingLoadoutStrip>();
        crosshair = hud.AddComponent<RecordingCrosshair>();
        readout = hud.AddComponent<RecordingReadout>();
    }
    // Builds the data of a pick-up event. With the defaults it carries no ammunition, which suits
    // tests that look at slots alone.
    GunPickUpData PickUp(int id, int bullets = 0, int clips = 0) {
        GunPickUpData d;
        d.ID = id;
        d.Bullets = bullets;
        d.Clips = clips;
        return d;
    }
    RecordingLoadoutStrip* strip = nullptr;
    RecordingCrosshair* crosshair = nullptr;
    RecordingReadout* readout = nullptr;
};

TEST_F(GunManagerHudTest, TheLoadoutStripSeesTheSlotsAndEachSwitch) {
    MakeManager([](kx_GunManager& m) { m.SwichTime = 0.5f; });
    EXPECT_EQ(strip->loadout, (std::vector<kx_Gun*>{rifle, pistol, grenade, knife}));
    EXPECT_EQ(readout->last, rifle) << "the weapon in hand shows its ammunition";
    Tap(Key('2'));
    // Read before the switch time of 0.5 s is over, whereas the ammunition readout changes with
    // the weapon and is checked after the wait.
    EXPECT_EQ(strip->equipped, std::vector<int>{1}) << "marked as the switch starts";
    StepSeconds(0.7);
    EXPECT_EQ(readout->last, pistol);
    EXPECT_EQ(readout->lastBullets, pistol->bulletsLeft());
    // The same key again, now for the slot in hand. The list of equipped slots must not grow to a
    // second 1.
    Tap(Key('2'));
    StepSeconds(0.7);
    EXPECT_EQ(strip->equipped, std::vector<int>{1}) << "the slot in hand is no switch";
}

TEST_F(GunManagerHudTest, BlockingHidesAndBlocksTheCrosshairAndReleaseUndoesIt) {
    MakeManager();
    // Forgets the calls made while the manager started, so the sequences below begin with the
    // block.
    crosshair->shown.clear();
    manager->BlockAllWeapons();
    EXPECT_TRUE(crosshair->Block);
    EXPECT_EQ(crosshair->shown, std::vector<bool>{false});
    EXPECT_FALSE(manager->HasAWeaponActive());
    manager->ReleaseWeapons(false);
    EXPECT_FALSE(crosshair->Block);
    // The recorder is not cleared in between, so the list holds the hide from the block followed
    // by the show from the release.
    EXPECT_EQ(crosshair->shown, (std::vector<bool>{false, true}));
    EXPECT_TRUE(rifle->Owner().ActiveSelf());
    manager->UnEquipEverything();
    EXPECT_TRUE(crosshair->Block);
    EXPECT_EQ(crosshair->shown.back(), false);
    // An id of -1 tells listeners that no weapon is in hand; catalogue ids start at 0.
    EXPECT_EQ(changes.back(), -1);
}

TEST_F(GunManagerHudTest, APickedUpWeaponReplacingTheOneInHandIsDrawnWithItsAmmunition) {
    // Made under the holder before the manager starts, so it counts as carried although the
    // loadout does not name it. A pick-up can only bring out a weapon that is there already.
    kx_Gun* sniper = MakeGun(kSniper, [](kx_Gun& g) { g.bulletsPerClip = 5; });
    MakeManager(
        [](kx_GunManager& m) { m.EquipPickUpMode = kx_GunManager::AutoChangeOnPickup::Never; });
    // The premise of the test: the sniper belongs in slot 0, where the rifle is in hand, so this
    // pick-up is a replacement.
    ASSERT_EQ(kx_GunManager::SlotFor(*sniper), 0);
    // 99 rounds are offered to a magazine of 5, so 5 are kept. The two clips are taken over as
    // they are.
    kx_EventHandler::PickUpGunEvent(PickUp(kSniper, 99, 2));
    // A single frame is enough; the replacement does not go through the timed switch.
    world().Step();
    EXPECT_EQ(manager->PlayerEquip[0].Get(), sniper);
    EXPECT_TRUE(sniper->Owner().ActiveSelf()) << "the slot in hand changed: drawn in any mode";
    EXPECT_FALSE(rifle->Owner().ActiveSelf());
    EXPECT_EQ(sniper->bulletsLeft(), 5) << "no more than a magazine";
    EXPECT_EQ(sniper->numberOfClips, 2);
    EXPECT_EQ(changes, std::vector<int>{kSniper});
    EXPECT_EQ(strip->replaced, (std::vector<std::pair<int, kx_Gun*>>{{0, sniper}}));
    EXPECT_EQ(manager->GetCurrentGunID(), kSniper);

    kx_EventHandler::PickUpGunEvent(PickUp(kSniper));
    EXPECT_EQ(strip->replaced.size(), 1u) << "the same weapon again changes nothing";
    // No shotgun was made, so the id is known to the catalogue but not found among the carried
    // weapons. The slot stays as it was and the log names id 3.
    kx_EventHandler::PickUpGunEvent(PickUp(kShotgun));
    EXPECT_TRUE(tw.log().Contains("Picked up weapon 3 is not carried by the player"));
    EXPECT_EQ(manager->PlayerEquip[0].Get(), sniper);
}

TEST_F(GunManagerHudTest, ThePickUpModeDecidesWhetherAWeaponForAnEmptySlotIsDrawn) {
    using Mode = kx_GunManager::AutoChangeOnPickup;
    // For an empty slot, two modes draw the weapon at once. OnlyOnReplacements does not, because
    // nothing is replaced, and Never does not because another weapon is in hand.
    struct Case {
        Mode mode;
        bool drawn;
    } cases[] = {{Mode::Always, true},
                 {Mode::OnlyOnEmptySlots, true},
                 {Mode::OnlyOnReplacements, false},
                 {Mode::Never, false}};
    loadout->Secondary = kSniper;  // not carried: slot 1 starts empty
    MakeManager([](kx_GunManager& m) { m.SwichTime = 0.5f; });
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        manager->EquipPickUpMode = c.mode;
        // Empties the slot again, as the case before has filled it. Otherwise the same pistol
        // would be picked up a second time and nothing would change.
        manager->PlayerEquip[1].Reset(nullptr);
        strip->equipped.clear();
        kx_EventHandler::PickUpGunEvent(PickUp(kPistol));
        EXPECT_EQ(manager->PlayerEquip[1].Get(), pistol) << "taken into its slot either way";
        // Longer than the 0.5 s switch time, so a weapon still hidden now was not drawn at all.
        StepSeconds(0.7);
        EXPECT_EQ(pistol->Owner().ActiveSelf(), c.drawn);
        EXPECT_EQ(rifle->Owner().ActiveSelf(), !c.drawn);
        EXPECT_EQ(manager->currentWeaponIndex, c.drawn ? 1 : 0);
        EXPECT_EQ(strip->equipped, c.drawn ? std::vector<int>{1} : std::vector<int>{});
        // Returns to the rifle so that the next mode starts alike. Where the pistol was not drawn,
        // slot 0 is in hand already.
        manager->ChangeCurrentWeaponTo(0);
        StepSeconds(0.7);
        // Stops the loop if the rifle is not back, because the remaining cases would start from a
        // wrong state.
        ASSERT_TRUE(rifle->Owner().ActiveSelf());
    }
}

TEST_F(GunManagerHudTest, APickUpDuringAQuickStrikeIsIgnored) {
    loadout->Secondary = kSniper;
    MakeManager();
    Tap(Key('v'));
    ASSERT_TRUE(manager->isFastFire);
    // Raised while the knife is out. The event is dropped and not kept for later: the slot stays
    // empty and the strike still returns to the rifle.
    kx_EventHandler::PickUpGunEvent(PickUp(kPistol));
    EXPECT_FALSE(manager->PlayerEquip[1]);
    StepSeconds(0.3);
    EXPECT_TRUE(rifle->Owner().ActiveSelf());
    EXPECT_FALSE(pistol->Owner().ActiveSelf());
}

TEST_F(GunManagerTest, ASettingsChangeAppliesTheWeaponFieldOfView) {
    MakeManager();
    kx_GameData* data = kx_GameData::Instance();
    ASSERT_NE(data, nullptr);
    SceneObject& camObject = world().CreateObject("WeaponCamera", &player->GetTransform());
    Camera* weaponCamera = camObject.AddComponent<Camera>();
    refs->weaponCamera.Reset(weaponCamera);
    // The weapon camera was assigned after the weapons had been set up, so their setup is run
    // again to let them take it in.
    for (kx_Gun* g : {rifle, pistol, grenade, knife})
        g->Setup(true);
    data->RuntimeSettings().SetSettingOf("Weapon FOV", 70.0f, false);
    // Storing the value does not reach the camera by itself; the change event makes the weapons
    // read it again.
    kx_EventHandler::DispatchGameSettingsChange();
    EXPECT_FLOAT_EQ(weaponCamera->FieldOfView(), 70);
    // The settings belong to the shared game data instance, so the value is put back for the tests
    // that follow.
    data->RuntimeSettings().SetSettingOf("Weapon FOV", 55.0f, false);
}

TEST_F(GunManagerTest, TheTouchFireButtonWorksOnceTheMatchHasStarted) {
    // Swaps the two weapons so that the pistol is in slot 0, and so in hand, when the manager
    // starts.
    loadout->Primary = kPistol;
    loadout->Secondary = kRifle;
    MakeManager();
    StepSeconds(0.5);
    ASSERT_FALSE(manager->isGameStarted);
    // Calls the handler directly, as an on-screen button would, with no key pressed. The same call
    // is made twice, and the match start between them is the sole difference.
    pistol->OnFire();
    EXPECT_EQ(shots, 0) << "before the match starts";
    kx_EventHandler::CallOnMatchStart();
    EXPECT_TRUE(manager->isGameStarted);
    pistol->OnFire();
    EXPECT_EQ(shots, 1);
}

TEST_F(GunManagerTest, TheFireModeSwitchPlaysTheManagersSound) {
    auto click = AudioClip::FromSamples("switch", std::vector<float>(100, 0.5f), 1, 1000);
    holder->AddComponent<AudioSource>();
    MakeManager([&](kx_GunManager& m) { m.SwitchFireAudioClip.Reset(click.get()); });
    StepSeconds(0.5);
    // The play counts add up over the cases. The rifle changes mode twice and reaches 2; the knife
    // stays a knife, so the count remains 2.
    struct Case {
        kx_Gun* gun;
        GunType to;
        int plays;
    } cases[] = {
        {rifle, GunType::Burst, 1}, {rifle, GunType::Pistol, 2}, {knife, GunType::Knife, 2}};
    for (const Case& c : cases) {
        c.gun->SwitchFireMode();
        EXPECT_EQ(c.gun->WeaponType(), c.to);
        EXPECT_EQ(audio().CountPlays("switch"), c.plays) << "only a mode that changes sounds";
    }
}

// A head animator whose controller has the integer "Reload" and the states
// the weapon and the manager play.
Animator* MakeHeadAnimator(World& world, SceneObject& parent) {
    auto* controller = static_cast<AnimatorController*>(
        world.Assets().Adopt("test/head", std::make_unique<AnimatorController>()));
    ControllerParameter reload;
    reload.name = "Reload";
    reload.hash = AnimatorHash("Reload");
    // An integer, unlike the body animator's boolean of the same name: the head steps through
    // several reload states.
    reload.kind = ParameterKind::Int;
    controller->graph.parameters.push_back(reload);
    ControllerLayer layer;
    layer.name = "Base";
    // The states have no transitions; they are started by name, so a missing one could not be
    // played.
    for (const char* name : {"Idle", "Sniper", "SwichtGun", "Insert"}) {
        ControllerState st;
        st.name = name;
        st.hash = AnimatorHash(name);
        layer.states.push_back(st);
    }
    controller->graph.layers.push_back(layer);
    auto* a = world.CreateObject("Head", &parent.GetTransform()).AddComponent<Animator>();
    a->SetController(controller);
    return a;
}

TEST_F(GunManagerTest, TheWeaponDrivesTheHeadAnimator) {
    Animator* head = MakeHeadAnimator(world(), *player);
    kx_Gun* sniper = MakeGun(kSniper);
    loadout->Secondary = kSniper;
    auto clip = AudioClip::FromSamples("mag", std::vector<float>(100, 0.5f), 1, 1000);
    // One clip serves for all three sounds, since the test follows the animator's number and not
    // what is heard.
    rifle->ReloadSound.Reset(clip.get());
    rifle->ReloadSound2.Reset(clip.get());
    rifle->ReloadSound3.Reset(clip.get());
    MakeManager([&](kx_GunManager& m) { m.headAnimator.Reset(head); });
    StepSeconds(0.5);

    // The reload sounds step the head through states 1 and 2, then back to 0.
    Tap(KeyCode::Mouse0);
    Tap(Key('r'));
    const float third = rifle->ReloadTime() / 3;
    // Each wait adds to the last. With T as the reload time, the checks fall at about 0.25 s, 0.25
    // s + T/3, 0.25 s + 2T/3, then 0.5 s and 0.7 s later. They sit well between the sounds, so a
    // frame more or less does not matter.
    struct Step {
        double after;
        int state;
    } steps[] = {{0.25, 1}, {third, 1}, {third, 2}, {0.5, 2}, {0.2, 0}};
    for (const Step& st : steps) {
        StepSeconds(st.after);
        EXPECT_EQ(head->GetInteger("Reload"), st.state) << "at " << world().Clock().Time();
    }

    // Putting a weapon away sets the head back to 0.
    head->SetInteger("Reload", 2);
    manager->ChangeCurrentWeaponTo(1);
    EXPECT_EQ(head->GetInteger("Reload"), 0);
    StepSeconds(1.5);
    ASSERT_TRUE(sniper->Owner().ActiveSelf());

    // A sniper shot plays "Sniper".
    head->Play("Idle", 0, 0);
    Tap(KeyCode::Mouse0);
    EXPECT_TRUE(head->GetCurrentAnimatorStateInfo(0).IsName("Sniper"));
}

TEST_F(GunManagerTest, TheWeaponCameraTakesTheWeaponFieldOfViewAtSetUp) {
    kx_GameData* data = kx_GameData::Instance();
    ASSERT_NE(data, nullptr);
    SceneObject& camObject = world().CreateObject("WeaponCamera", &player->GetTransform());
    Camera* weaponCamera = camObject.AddComponent<Camera>();
    refs->weaponCamera.Reset(weaponCamera);
    // A reference into the live settings and not a copy, so erasing from it below really removes
    // the setting.
    auto& values = data->RuntimeSettings().settingValues;

    data->RuntimeSettings().SetSettingOf("Weapon FOV", 70.0f, false);
    rifle->Setup(true);
    EXPECT_FLOAT_EQ(weaponCamera->FieldOfView(), 70);

    // A settings change before the manager's start survives the start.
    holder->SetActive(false);
    // Built by hand because MakeManager steps a frame right away. This test needs the settings
    // change to fall between the manager's activation and its first frame.
    manager = holder->AddComponent<kx_GunManager>();
    manager->m_AssaultClass.Reset(loadout);
    holder->SetActive(true);
    data->RuntimeSettings().SetSettingOf("Weapon FOV", 80.0f, false);
    kx_EventHandler::DispatchGameSettingsChange();
    world().Step();
    // Still 80: the frame that starts the manager must not bring back a value read earlier.
    EXPECT_FLOAT_EQ(weaponCamera->FieldOfView(), 80);

    // Without the setting: 55.
    auto saved = values;
    std::erase_if(values, [](const auto& v) { return v.Name == "Weapon FOV"; });
    // A value unlike both the default and the earlier 80, so that 55 below can only have been set
    // by the setup call.
    weaponCamera->SetFieldOfView(30);
    rifle->Setup(true);
    EXPECT_FLOAT_EQ(weaponCamera->FieldOfView(), 55);
    // The entry has to be back before it is given its usual value, or later tests would run
    // without the setting.
    values = saved;
    data->RuntimeSettings().SetSettingOf("Weapon FOV", 55.0f, false);
}

// Loads loadouts and holders from a temporary content folder whose catalogue has three weapons, so
// the valid ids are 0 to 2. The small catalogue makes the limits independent of the shipped
// weapons.
class LoadoutContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        RegisterFpskitTypes();
        tw = TestWorld::WithTempContent();
        // Discards an instance left by an earlier test, so that the next use reads the catalogue
        // written below.
        kx_GameData::ResetInstance();
        tw->WriteContent("resources/GameData.json",
                         R"({"type": "kx_GameData", "fields": {"AllWeapons": [)"
                         R"({"Name": "A"}, {"Name": "B"}, {"Name": "C"}]}})");
    }
    // Discards the three-weapon catalogue too, so that it does not leak into later tests.
    void TearDown() override { kx_GameData::ResetInstance(); }
    std::unique_ptr<TestWorld> tw;
};

TEST_F(LoadoutContentTest, WeaponIdsOutsideTheCatalogueAreLoadErrors) {
    // 3 is the first id past the end and 99 is far beyond it, while -2 lies just below -1, which
    // the last part of the test accepts. The four cases use a different field each, to show that
    // all of them are checked.
    struct Case {
        const char* fields;
        const char* field;
    } cases[] = {
        {R"("Primary": 3)", "/Primary"},
        {R"("Secondary": -2)", "/Secondary"},
        {R"("Perks": 99)", "/Perks"},
        {R"("Letal": 7)", "/Letal"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // A file of its own for each case, bad0 to bad3, so the error can be matched to the exact
        // file that caused it.
        std::string path = "loadouts/bad" + std::to_string(i++);
        tw->WriteContent(
            "assets/" + path + ".json",
            std::string(R"({"type": "kx_PlayerClassLoadout", "fields": {)") + c.fields + "}}");
        LoadError e;
        EXPECT_EQ(tw->world().Assets().TryLoad(path, nullptr, e), nullptr) << c.fields;
        EXPECT_NE(e.Message().find(path + ".json"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find(c.field), std::string::npos) << e.Message();
    }
    // The counterpart: 2 is the last valid id and -1 is allowed, so the check does not refuse the
    // values at its edges.
    tw->WriteContent("assets/loadouts/good.json",
                     R"({"type": "kx_PlayerClassLoadout", "fields": {"Primary": 2, "Letal": -1}})");
    LoadError e;
    EXPECT_NE(tw->world().Assets().TryLoad("loadouts/good", nullptr, e), nullptr) << e.Message();
}

TEST_F(LoadoutContentTest, ASlotOutsideZeroToThreeIsALoadError) {
    // The two values just outside the four slots. The name uses slot + 1, giving holder0 and
    // holder5, which keeps a minus sign out of the file name.
    for (int slot : {-1, 4}) {
        std::string name = "holder" + std::to_string(slot + 1);
        tw->WriteContent("templates/" + name + ".json",
                         R"({"name": "Holder", "components": [{"type": "kx_GunManager", )"
                         R"("fields": {"currentWeaponIndex": )" +
                             std::to_string(slot) + "}}]}");
        LoadError e;
        // The bad index is caught while the template loads, before a manager could use it to reach
        // into its slots.
        EXPECT_EQ(tw->world().Templates().TryGet(name, e), nullptr) << slot;
        EXPECT_NE(e.Message().find(name + ".json"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("currentWeaponIndex"), std::string::npos) << e.Message();
    }
}

}  // namespace
}  // namespace fps::test
