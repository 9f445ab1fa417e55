// The weapon manager: slots from the loadout, switching, quick knife and
// quick throw, and what it refuses.
#include "engine/core/AssetDatabase.h"
#include "engine/core/LoadContext.h"
#include "engine/input/KeyCode.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/weapon/kx_GunManager.h"
#include "fpskit/weapon/kx_PlayerClassLoadout.h"
#include "tests/fpskit/weapon/GunFixture.h"

namespace fps::test {
namespace {

KeyCode Key(char c) {
    return static_cast<KeyCode>(c);
}

class GunManagerTest : public GunTest {
protected:
    void SetUp() override {
        GunTest::SetUp();
        grenadeBody = &world().Templates().Create("GrenadeBody");
        rifle = MakeGun(kRifle);
        pistol = MakeGun(kPistol);
        grenade = MakeGun(kGrenade, [this](kx_Gun& g) {
            g.bulletsPerClip = 1;
            g.numberOfClips = 2;
            g.grenade.Reset(grenadeBody);
        });
        knife = MakeGun(kKnife);
        loadout = static_cast<kx_PlayerClassLoadout*>(
            world().Assets().Adopt("test/assault", std::make_unique<kx_PlayerClassLoadout>()));
        loadout->Primary = kRifle;
        loadout->Secondary = kPistol;
        loadout->Letal = kGrenade;
        loadout->Perks = kKnife;
        kx_EventHandler::onChangeWeapon.Subscribe([this](int id) { changes.push_back(id); });
    }

    kx_GunManager* MakeManager(const std::function<void(kx_GunManager&)>& configure = {}) {
        holder->SetActive(false);
        manager = holder->AddComponent<kx_GunManager>();
        manager->m_AssaultClass.Reset(loadout);
        if (configure) configure(*manager);
        holder->SetActive(true);
        world().Step();
        changes.clear();
        return manager;
    }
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
    EXPECT_EQ(ActiveWeapons(), 1);
    EXPECT_EQ(refs->gunManager.Get(), manager);
    EXPECT_EQ(manager->GetCurrentGunID(), kRifle);
}

TEST_F(GunManagerTest, AMissingLoadoutOrAWeaponNotCarriedLeavesSlotsEmpty) {
    loadout->Secondary = kSniper;  // not under the holder
    MakeManager();
    ASSERT_EQ(manager->PlayerEquip.size(), 4u);
    EXPECT_FALSE(manager->PlayerEquip[1]);
    Tap(Key('2'));
    StepSeconds(1.5);
    EXPECT_EQ(manager->currentWeaponIndex, 0) << "an empty slot cannot be chosen";

    holder->SetActive(false);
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
    EXPECT_TRUE(manager->CanSwich) << "no switch routine started";
    StepSeconds(1.5);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(rifle->Owner().ActiveSelf());
    EXPECT_EQ(manager->PreviousGun, 0);
}

TEST_F(GunManagerTest, HideAndDrawShowsTheNewWeaponAfterTheSwitchTime) {
    MakeManager([](kx_GunManager& m) { m.SwichTime = 1; });
    Tap(Key('2'));
    EXPECT_EQ(manager->currentWeaponIndex, 1);
    EXPECT_FALSE(manager->CanSwich);
    StepSeconds(0.9);
    EXPECT_FALSE(pistol->Owner().ActiveSelf()) << "not yet";
    EXPECT_TRUE(changes.empty());
    StepSeconds(0.2);
    EXPECT_TRUE(pistol->Owner().ActiveSelf()) << "now";
    EXPECT_FALSE(rifle->Owner().ActiveSelf());
    EXPECT_TRUE(manager->CanSwich);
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
        manager->currentWeaponIndex = c.from;
        int got = c.next ? manager->SwitchNext() : manager->SwitchPrevious();
        EXPECT_EQ(got, c.expected) << "from " << c.from << (c.next ? " next" : " previous");
        world().Step();
    }
}

TEST_F(GunManagerTest, AQuickKnifeDuringAReloadReturnsToTheRifleAndTheReloadResumes) {
    MakeManager();
    for (int i = 0; i < 5; ++i)
        rifle->SetBulletsLeft(rifle->bulletsLeft() - 1);
    Tap(Key('r'));
    StepSeconds(0.4);
    ASSERT_TRUE(rifle->isReloading);
    const int magazine = rifle->bulletsLeft();
    Tap(Key('v'));
    EXPECT_TRUE(knife->Owner().ActiveSelf());
    EXPECT_FALSE(rifle->Owner().ActiveSelf());
    EXPECT_TRUE(manager->isFastFire);
    StepSeconds(0.2);
    EXPECT_TRUE(rifle->Owner().ActiveSelf()) << "the strike has no animation length here";
    EXPECT_FALSE(knife->Owner().ActiveSelf());
    EXPECT_FALSE(manager->isFastFire);
    EXPECT_EQ(manager->currentWeaponIndex, 0);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), kRifle);
    EXPECT_EQ(rifle->bulletsLeft(), magazine) << "the interrupted reload added nothing yet";
    StepSeconds(rifle->ReloadTime() + 0.6);
    EXPECT_FALSE(rifle->isReloading);
    EXPECT_EQ(rifle->bulletsLeft(), rifle->BulletsPerMagazine()) << "the reload resumed";
}

TEST_F(GunManagerTest, AQuickThrowWaitsForItsReleaseAndIgnoresSlotPresses) {
    MakeManager();
    StepSeconds(1.5);  // past the grenade's fire rate
    ASSERT_GE(grenade->DelayFire, 0.5f) << "the release comes after the (empty) draw";
    Tap(Key('g'));
    ASSERT_TRUE(manager->isFastFire);
    EXPECT_TRUE(grenade->Owner().ActiveSelf());
    StepSeconds(0.3);
    Tap(Key('2'));  // would overwrite the slot to return to
    EXPECT_EQ(manager->PreviousGun, 0);
    EXPECT_EQ(grenade->ProjectilesThrown(), 0) << "not yet released";
    StepSeconds(grenade->DelayFire + 1.5);
    EXPECT_EQ(grenade->ProjectilesThrown(), 1);
    EXPECT_FALSE(grenade->grenadeFired);
    EXPECT_FALSE(manager->isFastFire);
    EXPECT_EQ(manager->currentWeaponIndex, 0);
    EXPECT_TRUE(rifle->Owner().ActiveSelf());
    EXPECT_EQ(ActiveWeapons(), 1) << "one weapon in hand";
    EXPECT_EQ(grenade->bulletsLeft(), 1) << "a round back from the reserve after the throw";
    EXPECT_EQ(grenade->numberOfClips, 1);
}

TEST_F(GunManagerTest, TheLastGrenadeWithoutReserveReturnsToThePreviousWeapon) {
    MakeManager();
    grenade->numberOfClips = 0;
    Tap(Key('3'));
    StepSeconds(1.6);
    ASSERT_TRUE(grenade->Owner().ActiveSelf());
    Tap(KeyCode::Mouse0);
    StepSeconds(grenade->DelayFire + 0.5);
    EXPECT_EQ(grenade->ProjectilesThrown(), 1);
    EXPECT_EQ(manager->currentWeaponIndex, 0);
    EXPECT_TRUE(rifle->Owner().ActiveSelf());
    EXPECT_FALSE(grenade->Owner().ActiveSelf());
}

TEST_F(GunManagerTest, AnEmptyWeaponIsTakenOnlyWhenItAllowsIt) {
    MakeManager([](kx_GunManager& m) { m.SwichTime = 0.2f; });
    pistol->SetBulletsLeft(0);
    pistol->numberOfClips = 0;
    pistol->canBeTakenWhenIsEmpty = false;
    Tap(Key('2'));
    StepSeconds(0.5);
    EXPECT_EQ(manager->currentWeaponIndex, 0);
    EXPECT_TRUE(rifle->Owner().ActiveSelf());
    pistol->canBeTakenWhenIsEmpty = true;
    Tap(Key('2'));
    StepSeconds(0.5);
    EXPECT_EQ(manager->currentWeaponIndex, 1);
    EXPECT_TRUE(pistol->Owner().ActiveSelf());
}

TEST_F(GunManagerTest, ASettingsChangeAppliesTheWeaponFieldOfView) {
    MakeManager();
    kx_GameData* data = kx_GameData::Instance();
    ASSERT_NE(data, nullptr);
    SceneObject& camObject = world().CreateObject("WeaponCamera", &player->GetTransform());
    Camera* weaponCamera = camObject.AddComponent<Camera>();
    refs->weaponCamera.Reset(weaponCamera);
    for (kx_Gun* g : {rifle, pistol, grenade, knife})
        g->Setup(true);
    data->RuntimeSettings().SetSettingOf("Weapon FOV", 70.0f, false);
    kx_EventHandler::DispatchGameSettingsChange();
    EXPECT_FLOAT_EQ(weaponCamera->FieldOfView(), 70);
    data->RuntimeSettings().SetSettingOf("Weapon FOV", 55.0f, false);
}

class LoadoutContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        RegisterFpskitTypes();
        tw = TestWorld::WithTempContent();
        kx_GameData::ResetInstance();
        tw->WriteContent("resources/GameData.json",
                         R"({"type": "kx_GameData", "fields": {"AllWeapons": [)"
                         R"({"Name": "A"}, {"Name": "B"}, {"Name": "C"}]}})");
    }
    void TearDown() override { kx_GameData::ResetInstance(); }
    std::unique_ptr<TestWorld> tw;
};

TEST_F(LoadoutContentTest, WeaponIdsOutsideTheCatalogueAreLoadErrors) {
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
        std::string path = "loadouts/bad" + std::to_string(i++);
        tw->WriteContent(
            "assets/" + path + ".json",
            std::string(R"({"type": "kx_PlayerClassLoadout", "fields": {)") + c.fields + "}}");
        LoadError e;
        EXPECT_EQ(tw->world().Assets().TryLoad(path, nullptr, e), nullptr) << c.fields;
        EXPECT_NE(e.Message().find(path + ".json"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find(c.field), std::string::npos) << e.Message();
    }
    tw->WriteContent("assets/loadouts/good.json",
                     R"({"type": "kx_PlayerClassLoadout", "fields": {"Primary": 2, "Letal": -1}})");
    LoadError e;
    EXPECT_NE(tw->world().Assets().TryLoad("loadouts/good", nullptr, e), nullptr) << e.Message();
}

TEST_F(LoadoutContentTest, ASlotOutsideZeroToThreeIsALoadError) {
    for (int slot : {-1, 4}) {
        std::string name = "holder" + std::to_string(slot + 1);
        tw->WriteContent("templates/" + name + ".json",
                         R"({"name": "Holder", "components": [{"type": "kx_GunManager", )"
                         R"("fields": {"currentWeaponIndex": )" +
                             std::to_string(slot) + "}}]}");
        LoadError e;
        EXPECT_EQ(tw->world().Templates().TryGet(name, e), nullptr) << slot;
        EXPECT_NE(e.Message().find(name + ".json"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("currentWeaponIndex"), std::string::npos) << e.Message();
    }
}

}  // namespace
}  // namespace fps::test
