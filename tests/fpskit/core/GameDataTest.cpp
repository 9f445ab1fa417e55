/*
 * Loads the game-data singleton from JSON, reads it through its accessors and resets it, in worlds
 * that use either the shipped content or a temporary folder with text written by the test.
 * Instance() takes resources/GameData.json from the running world, so a test that loads needs its
 * TestWorld first. Flags and the runtime settings copy are class-wide state, which is why the
 * fixture resets before and after each test. Counting log lines shows whether a load ran or failed
 * once or repeatedly, and two helper types stand in as a routine's host and as an asset of the
 * wrong type.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/CoreTypes.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/core/kx_SettingNames.h"
#include "fpskit/core/kx_Vanta.h"
#include "tests/harness/TestWorld.h"

namespace {

// Adjacent literals join into one line of text. Its count in a world's log tells how the data was
// loaded: 1 after Instance() had to load it on the spot, 0 after AsyncLoadData() did the work.
constexpr const char* kSyncLine =
    "GameData was cached synchronous, that could cause bottleneck on load, try caching it "
    "asynchronous with AsyncLoadData()";

// Runs a routine for the test.
class RoutineHost : public fps::Component {
    FPS_TYPE(RoutineHost, fps::Component)
};
// There are no fields to describe, but FPS_TYPE declares this function, so it needs a body.
void RoutineHost::Reflect(fps::TypeBuilder<RoutineHost>&) {}

// A registered, loadable asset that is not a kx_GameData. With it a resource can be well formed
// and still be refused for its type alone.
class OtherAsset : public fps::Asset {
    FPS_TYPE(OtherAsset, fps::Asset)

public:
    int value = 0;
};
void OtherAsset::Reflect(fps::TypeBuilder<OtherAsset>& b) {
    // Makes "value" a known field, so a file that sets it gives no unknown-field error to blur the
    // one about the type.
    b.Field("value", &OtherAsset::value);
}

class GameDataTest : public ::testing::Test {
protected:
    // Types are registered before any JSON names them. The reset comes before the test body so
    // that flags or settings left by an earlier test cannot decide its outcome.
    void SetUp() override {
        fps::RegisterCoreTypes();
        RegisterFpskitTypes();
        fps::Register<RoutineHost>();
        fps::Register<OtherAsset>();
        kx_GameData::ResetInstance();
    }
    void TearDown() override { kx_GameData::ResetInstance(); }

    // A world whose only resource is a GameData with this text.
    static std::unique_ptr<fps::test::TestWorld> WorldWithGameData(const std::string& text) {
        // Writing the file after the world exists is early enough, because it is read at the first
        // Instance() call. The caller has to keep the returned pointer: the world and its log end
        // with it.
        auto tw = fps::test::TestWorld::WithTempContent();
        tw->WriteContent("resources/GameData.json", text);
        return tw;
    }
    // The argument goes between the array's brackets, so it may hold several entries separated by
    // commas. The position in that text is the index in error paths: a bad key in the second entry
    // is reported under /fields/AllWeapons/1.
    static std::string Catalogue(const std::string& weapons) {
        return R"({"type": "kx_GameData", "fields": {"AllWeapons": [)" + weapons + "]}}";
    }
};

// Every field the editor's asset has, read by this game or not, loads; a
// name that is not one of them still does not.
TEST_F(GameDataTest, EveryFieldOfTheAssetLoads) {
    // Kept apart from the asset's wrapper because it is used twice: loaded as the asset's fields,
    // then parsed alone to get the list of names. Enums are written as numbers, so "GameTeam": 1
    // has to come back as Team::Team1.
    const std::string fields = R"({
        "AllWeapons": [{"Name": "M4A1", "Type": 1}], "defaultSettings": {},
        "mouseLookSettings": {"aimSensitivityAdjust": 1},
        "tagsAndLayersSettings": {"EnvironmentOnly": 1},
        "weaponSlotRuler": {"primarySlots": [1], "letalSlots": [5]},
        "AutoWeaponFire": true, "AmmoType": 0, "SpawnProtectedTime": 3,
        "doSpawnHandMeshEffect": false,
        "offlineMode": true, "verifySingleSession": false, "UseLobbyChat": false,
        "UseVoiceChat": false, "BulletTracer": true, "DropGunOnDeath": false,
        "SelfGrenadeDamage": true, "CanFireWhileRunning": true, "HealthRegeneration": false,
        "ShowTeamMateHealthBar": false, "CanChangeTeam": false, "ShowBlood": true,
        "DetectAFK": false, "MasterCanKickPlayers": false, "ArriveKitsCauseDamage": false,
        "CalculateNetworkFootSteps": false, "ShowNetworkStats": false,
        "RememberPlayerName": false, "ShowWeaponLoadout": true, "useCountDownOnStart": false,
        "showCrosshair": true, "showDamageIndicator": true, "playerCameraWiggle": true,
        "showDeathIcons": false, "allowFallDamage": true, "realisticBullets": true,
        "bulletDecals": true, "showProjectilesTrails": true, "killFeedWeaponShowMode": 1,
        "lobbyJoinMethod": 0, "killCameraType": 0, "switchToPickupWeapon": true,
        "onLeaveSpectatorMode": 0,
        "ScoreReward": {"PerKill": 150, "PerHeadShot": 40, "PerKillAssist": 30},
        "VirtualCoins": [{"CoinName": "Gold", "Acronym": "G", "InitialCoins": 100}],
        "gameCoins": [{"CoinName": "XP", "Acronym": "XP", "CoinColor": [0, 1, 0]}],
        "GameVersion": "1.2", "guestNameFormat": "Guest {0}", "botsNameFormat": "BOT {0}",
        "CountDownTime": 5, "PlayerRespawnTime": 4.5, "MaxFriendsAdded": 25,
        "BulletHitDetectionStep": 1, "afterMatchCountdown": 10, "AFKTimeLimit": 60,
        "MaxChangeTeamTimes": 3, "maxSuicideAttempts": 3, "MainMenuScene": "MainMenu",
        "OnDisconnectScene": "MainMenu", "highLightColor": [1, 1, 0, 1],
        "AllScenes": [{"ShowName": "Yard", "RealSceneName": "Level1", "Preview": "yard"}],
        "gameModes": [{"ModeName": "Story", "isEnabled": true, "RequiredPlayers": 1}],
        "Team1Name": "Blue", "Team1Color": [0, 0, 1], "Team2Name": "Red",
        "Team2Color": [1, 0, 0], "sceneLoader": null, "GameTeam": 1})";
    {
        auto tw = WorldWithGameData(R"({"type": "kx_GameData", "fields": )" + fields + "}");
        kx_GameData* data = kx_GameData::Instance();
        // The message is built only when the assertion fails, and then shows the last line logged,
        // normally the reason for the refused load.
        ASSERT_NE(data, nullptr) << tw->log().Texts().back();
        EXPECT_TRUE(tw->log().Texts(fps::LogLevel::Error).empty());
        EXPECT_EQ(data->ScoreReward.PerKill, 150);
        ASSERT_EQ(data->VirtualCoins.size(), 1u);
        EXPECT_EQ(data->VirtualCoins[0].InitialCoins, 100);
        ASSERT_EQ(data->AllScenes.size(), 1u);
        EXPECT_EQ(data->AllScenes[0].RealSceneName, "Level1");
        EXPECT_EQ(data->GameTeam, Team::Team1);
        EXPECT_EQ(data->mouseLookSettings.aimSensitivityAdjust,
                  kx_MouseLookSettings::AimSensitivityAdjust::Fixed);

        // The same names, checked one by one, so none is missing from the type.
        const nlohmann::json all = nlohmann::json::parse(fields);
        const fps::TypeInfo& type = fps::TypeOf<kx_GameData>();
        // Walks the top-level names only; names inside nested objects are covered by the load
        // above, which refuses unknown ones.
        for (const auto& [name, value] : all.items())
            EXPECT_NE(type.FindField(name), nullptr) << name;
        // Parsing merges repeated keys, so the count catches a name written twice as well as one
        // dropped from the text.
        EXPECT_EQ(all.size(), 67u);
    }

    kx_GameData::ResetInstance();
    // One letter more than the real ScoreReward: a near miss has to refuse the whole asset, not be
    // skipped with a default in its place.
    auto typo = WorldWithGameData(R"({"type": "kx_GameData", "fields": {"ScoreRewards": {}}})");
    EXPECT_EQ(kx_GameData::Instance(), nullptr);
    EXPECT_TRUE(typo->log().Contains("unknown field 'ScoreRewards'"));
}

TEST_F(GameDataTest, EnumFieldsOutOfRangeAreRefused) {
    // Each text has a single bad enum value, placed at a different depth: directly in the asset,
    // in a list inside a struct, in a nested struct with a negative number, and in a struct inside
    // a list. One such value is enough to leave Instance() null.
    for (const char* fields : {R"({"AmmoType": 2})", R"({"GameTeam": 4})",
                               R"({"weaponSlotRuler": {"primarySlots": [8]}})",
                               R"({"mouseLookSettings": {"aimSensitivityAdjust": -1}})",
                               R"({"defaultSettings": {"settingValues": [{"valueType": 4}]}})"}) {
        kx_GameData::ResetInstance();
        auto tw =
            WorldWithGameData(R"({"type": "kx_GameData", "fields": )" + std::string(fields) + "}");
        EXPECT_EQ(kx_GameData::Instance(), nullptr) << fields;
        EXPECT_TRUE(tw->log().Contains("is not one of this field's values")) << fields;
    }
}

TEST_F(GameDataTest, ShippedGameDataHoldsTheLevelsWeaponCatalogue) {
    // Made without temporary content, so this test reads the shipped file and has to be updated
    // when the catalogue changes size.
    fps::test::TestWorld tw;
    kx_GameData* data = kx_GameData::Instance();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(tw.log().Texts(fps::LogLevel::Error).empty());
    ASSERT_EQ(data->AllWeapons.size(), 8u);
    // One of each weapon kind the levels use, each with usable numbers.
    bool seen[8] = {};
    for (const kx_GunInfo& gun : data->AllWeapons) {
        const int type = static_cast<int>(gun.Type);
        // Has to stop the test on failure, since the number indexes seen below. Eight entries, all
        // within 0 to 7 and none repeated, also mean that each kind occurs exactly once, so no
        // final pass over seen is needed.
        ASSERT_TRUE(type >= 0 && type < 8) << gun.Name;
        EXPECT_FALSE(seen[type]) << "two weapons of type " << type;
        seen[type] = true;
        EXPECT_FALSE(gun.Name.empty());
        EXPECT_GT(gun.Damage, 0) << gun.Name;
        EXPECT_GT(gun.FireRate, 0) << gun.Name;
        EXPECT_GT(gun.Range, 0) << gun.Name;
        EXPECT_GE(gun.ReloadTime, 0) << gun.Name;
        EXPECT_GE(gun.Accuracy, 0) << gun.Name;
        EXPECT_LE(gun.Accuracy, 100) << gun.Name;
        // The pointer difference is the entry's index, which works only because gun is a reference
        // into the vector. GetWeaponID answers the first match, so two weapons sharing a name
        // would fail here at the second one.
        EXPECT_EQ(data->GetWeaponID(gun.Name), &gun - data->AllWeapons.data());
    }
    // The settings that code reads by name are all defined.
    for (const char* name :
         {kQualitySetting, kAnisotropicSetting, kAntialiasingSetting, kAudioSetting, kVolumeSetting,
          kCrAberrationSetting, kBloomSetting, kSsaoSetting, kMotionBlurSetting,
          kDisplayModeSetting, kFovSetting, kWeaponFovSetting}) {
        // The comparison binds tighter than the |=, so found stays true once any setting has
        // matched.
        bool found = false;
        for (const auto& s : data->defaultSettings.settingValues)
            found |= s.Name == name;
        EXPECT_TRUE(found) << name;
    }
    const kx_TagsAndLayersSettings* layers = kx_GameData::TagsAndLayerSettings();
    ASSERT_NE(layers, nullptr);
    EXPECT_TRUE(layers->LocalPlayerRootLayer.Contains(30));
    EXPECT_FALSE(layers->LocalPlayerHitableLayers.Contains(30)) << "shots skip the own body";
    EXPECT_TRUE(layers->LocalPlayerHitableLayers.Contains(12)) << "shots hit enemies";
    EXPECT_FALSE(data->weaponSlotRuler.secondarySlots.empty());
    EXPECT_EQ(data->AmmoType, AmmunitionType::Bullets);
}

TEST_F(GameDataTest, GetWeaponFallsBackToEntryZeroAndGetWeaponIDFindsTheFirstName) {
    // Built directly, without a world or a load: the lookups work on the object's own list. Two
    // entries share a name on purpose.
    kx_GameData data;
    data.AllWeapons.resize(3);
    data.AllWeapons[0].Name = "Rifle";
    data.AllWeapons[1].Name = "Pistol";
    data.AllWeapons[2].Name = "Rifle";
    struct Case {
        int id;
        int entry;
    };
    // Ids 0 to 2 exist. -1, 3 (equal to the size, the classic off-by-one) and 1000 do not and give
    // entry 0. The check compares addresses because entries 0 and 2 have the same name, so
    // comparing names could not tell them apart.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {-1, 0}, {3, 0}, {1000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(&data.GetWeapon(c.id), &data.AllWeapons[std::size_t(c.entry)]) << c.id;

    EXPECT_EQ(data.GetWeaponID("Pistol"), 1);
    EXPECT_EQ(data.GetWeaponID("Rifle"), 0) << "the first of two entries with that name";
    EXPECT_EQ(data.GetWeaponID("rifle"), -1) << "names compare exactly";
    EXPECT_EQ(data.GetWeaponID("Shotgun"), -1);
}

TEST_F(GameDataTest, AnEmptyCatalogueAnswersAnEmptyEntryAndSaysSoOnce) {
    fps::LogCapture log;
    kx_GameData data;
    EXPECT_TRUE(data.GetWeapon(0).Name.empty());
    EXPECT_TRUE(data.GetWeapon(5).Name.empty());
    // Two failed lookups, one error. The count is taken before GetWeaponID runs, so it says
    // nothing about whether that call logs.
    EXPECT_EQ(log.Texts(fps::LogLevel::Error).size(), 1u);
    EXPECT_EQ(data.GetWeaponID("Rifle"), -1);
}

TEST_F(GameDataTest, TheSynchronousLoadIsLoggedOncePerRun) {
    fps::test::TestWorld tw;
    kx_GameData* first = kx_GameData::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(tw.log().Count(kSyncLine), 1);
    EXPECT_TRUE(kx_GameData::isDataCached);
    // Every way of reaching the data afterwards uses the loaded asset.
    EXPECT_EQ(kx_GameData::Instance(), first);
    EXPECT_NE(kx_GameData::TagsAndLayerSettings(), nullptr);
    EXPECT_NE(kx_Vanta::Settings(), nullptr);
    EXPECT_EQ(kx_Vanta::AllWeapons().size(), first->AllWeapons.size());
    // Lets frames pass between two accesses, so the unchanged pointer and line count also show
    // that the cache is not bound to one frame.
    tw.world().StepFrames(3);
    EXPECT_EQ(kx_GameData::Instance(), first);
    EXPECT_EQ(tw.log().Count(kSyncLine), 1);

    // Reset drops the cached flag but not the loaded asset: no new load, no line.
    kx_GameData::ResetInstance();
    EXPECT_EQ(kx_GameData::Instance(), first);
    EXPECT_EQ(tw.log().Count(kSyncLine), 1);
}

TEST_F(GameDataTest, RuntimeSettingsIsOneCopyUntilResetThenAFreshOne) {
    fps::test::TestWorld tw;
    kx_GameData* data = kx_GameData::Instance();
    ASSERT_NE(data, nullptr);
    ASSERT_FALSE(data->defaultSettings.settingValues.empty());
    // A copy of the text, not a reference, so that a write reaching the asset by mistake would
    // show as a difference.
    const std::string original = data->defaultSettings.settingValues[0].Value;

    // The first call copies defaultSettings, later calls return that same copy. Changes made
    // through one reference are therefore seen by each later caller, while the asset keeps its
    // values.
    kx_RuntimeSettingsProfile& a = data->RuntimeSettings();
    kx_RuntimeSettingsProfile& b = data->RuntimeSettings();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(kx_Vanta::Settings(), &a);
    EXPECT_NE(&a, &data->defaultSettings);
    a.settingValues[0].Value = "changed";
    a.settingValues[0].hasBeenModified = true;
    EXPECT_EQ(data->defaultSettings.settingValues[0].Value, original) << "the asset stays as made";
    EXPECT_EQ(data->RuntimeSettings().settingValues[0].Value, "changed");

    kx_GameData::ResetInstance();
    // data is still valid here because a reset leaves the loaded asset alone. The settings are
    // fetched by a new call instead of through a or b, which refer to the copy from before the
    // reset.
    kx_RuntimeSettingsProfile& fresh = data->RuntimeSettings();
    EXPECT_EQ(fresh.settingValues[0].Value, original);
    EXPECT_FALSE(fresh.settingValues[0].hasBeenModified);
    EXPECT_EQ(fresh.settingValues.size(), data->defaultSettings.settingValues.size());
}

TEST_F(GameDataTest, AsyncLoadAnswersNoneWhileLoadingAndLogsNoSynchronousLine) {
    fps::test::TestWorld tw;
    auto* host = tw.world().CreateObject("Host").AddComponent<RoutineHost>();
    // Starting the routine already runs its first part: isCaching is true below without a single
    // frame having been stepped.
    ASSERT_NE(host->StartRoutine(kx_GameData::AsyncLoadData()), 0u);
    EXPECT_TRUE(kx_GameData::isCaching);
    // Null means "not yet" here, not a failed load, so code that runs during loading has to cope
    // with it.
    EXPECT_EQ(kx_GameData::Instance(), nullptr) << "no synchronous load while caching";
    EXPECT_FALSE(kx_GameData::isDataCached);
    // Two frames are enough for the load to finish. The two flags then change places, and
    // Instance() finds the data without loading it itself.
    tw.world().StepFrames(2);
    EXPECT_FALSE(kx_GameData::isCaching);
    EXPECT_TRUE(kx_GameData::isDataCached);
    EXPECT_NE(kx_GameData::Instance(), nullptr);
    EXPECT_EQ(tw.log().Count(kSyncLine), 0);
}

TEST_F(GameDataTest, AnAsyncLoadStoppedHalfWayDoesNotBlockLaterAccess) {
    fps::test::TestWorld tw;
    auto* host = tw.world().CreateObject("Host").AddComponent<RoutineHost>();
    host->StartRoutine(kx_GameData::AsyncLoadData());
    ASSERT_TRUE(kx_GameData::isCaching);
    tw.world().Destroy(host->Owner());  // stops the routine before the load completes
    tw.world().Step();
    // The flag has to clear although the routine never reached its end. Left set, it would make
    // Instance() answer null from then on, as it does during a running load.
    EXPECT_FALSE(kx_GameData::isCaching);
    EXPECT_NE(kx_GameData::Instance(), nullptr);
    // With the routine gone, the access above had to load synchronously, hence the one line.
    EXPECT_EQ(tw.log().Count(kSyncLine), 1);
}

TEST_F(GameDataTest, BadGameDataGivesOneErrorNamingFileAndPlace) {
    // One broken file. The place takes two forms: text that does not parse is located by line, as
    // in "GameData.json:1:", while parsed text is located by a path of keys and list indices.
    struct Case {
        const char* what;
        std::string text;
        const char* where;  // expected in the message
    };
    const Case cases[] = {
        {"malformed JSON", Catalogue(R"({"Name": "Rifle",})"), "GameData.json:1:"},
        {"unknown field", Catalogue(R"({"Name": "Rifle"}, {"Name": "Pistol", "Damge": 3})"),
         "/fields/AllWeapons/1/Damge"},
        {"wrong value kind", Catalogue(R"({"Name": "Rifle", "Range": "far"})"),
         "/fields/AllWeapons/0/Range"},
        {"unknown asset type", R"({"type": "GameDatta", "fields": {}})", "/type"},
    };
    for (const Case& c : cases) {
        kx_GameData::ResetInstance();
        auto tw = WorldWithGameData(c.text);
        // This and the four checks after it each reach for the data. Together they may log only
        // one error, so a failed load has to be remembered, and each accessor has to answer null
        // or an empty list.
        EXPECT_EQ(kx_GameData::Instance(), nullptr) << c.what;
        EXPECT_EQ(kx_GameData::Instance(), nullptr) << c.what;
        EXPECT_EQ(kx_Vanta::Settings(), nullptr) << c.what;
        EXPECT_TRUE(kx_Vanta::AllWeapons().empty()) << c.what;
        EXPECT_EQ(kx_GameData::TagsAndLayerSettings(), nullptr) << c.what;
        auto errors = tw->log().Texts(fps::LogLevel::Error);
        // Stops the test when the count is wrong, because errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_NE(errors[0].find("resources/GameData.json"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.where), std::string::npos) << errors[0];
    }
}

TEST_F(GameDataTest, AResourceOfAnotherTypeIsRefusedWithOneError) {
    // The file parses and its field is known, so the type check is the only thing left to refuse
    // it.
    auto tw = WorldWithGameData(R"({"type": "OtherAsset", "fields": {"value": 1}})");
    EXPECT_EQ(kx_GameData::Instance(), nullptr);
    EXPECT_EQ(kx_GameData::Instance(), nullptr);
    auto errors = tw->log().Texts(fps::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("not a kx_GameData"), std::string::npos) << errors[0];
}

TEST_F(GameDataTest, MissingGameDataLeavesTheInstanceEmpty) {
    // No file is written, so the resource is absent, not malformed. Two accesses still share one
    // error.
    auto tw = fps::test::TestWorld::WithTempContent();
    EXPECT_EQ(kx_GameData::Instance(), nullptr);
    EXPECT_EQ(kx_GameData::Instance(), nullptr);
    EXPECT_EQ(tw->log().Texts(fps::LogLevel::Error).size(), 1u);
}

TEST_F(GameDataTest, EachWorldLoadsItsOwnGameData) {
    {
        // ResetInstance is not called between the two worlds: changing the world has to be enough
        // to let go of the old asset.
        auto tw = WorldWithGameData(Catalogue(R"({"Name": "Old"})"));
        ASSERT_NE(kx_GameData::Instance(), nullptr);
        EXPECT_EQ(kx_GameData::Instance()->AllWeapons[0].Name, "Old");
        // This text sets no layers, so the mask is the default 0. The 8 read in the second world
        // can then only come from the second file.
        EXPECT_EQ(kx_GameData::TagsAndLayerSettings()->LocalPlayerRootLayer.bits, 0u);
    }
    // The next run starts without the earlier world's asset, and says so again.
    auto tw = WorldWithGameData(
        R"({"type": "kx_GameData", "fields": {"AllWeapons": [{"Name": "New"}],
            "tagsAndLayersSettings": {"LocalPlayerRootLayer": 8}}})");
    ASSERT_NE(kx_GameData::Instance(), nullptr);
    EXPECT_EQ(kx_GameData::Instance()->AllWeapons[0].Name, "New");
    EXPECT_EQ(kx_GameData::TagsAndLayerSettings()->LocalPlayerRootLayer.bits, 8u);
    // This is the second world's own log, so the 1 stands for its load alone.
    EXPECT_EQ(tw->log().Count(kSyncLine), 1);
}

}  // namespace
