// Weapon templates and catalogue entries as content: what is refused.
#include <filesystem>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/LoadContext.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/ui/UiTypes.h"
#include "fpskit/core/kx_GameData.h"
#include "tests/fpskit/weapon/GunFixture.h"

namespace fps::test {
namespace {

// Each test gets a new world whose content it writes itself. The types are registered before
// anything is loaded, because the JSON refers to them by name.
class GunContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        RegisterUiTypes();
        RegisterFpskitTypes();
        tw = TestWorld::WithTempContent();
    }
    std::unique_ptr<TestWorld> tw;
};

// Each entry is wrapped as the first element of AllWeapons in a file of its own, and the error has
// to name both the file and the path of the field. For the first case these are data/bad0.json and
// /AllWeapons/0/FireRate.
TEST_F(GunContentTest, CatalogueEntriesThatCannotFireAreLoadErrors) {
    struct Case {
        const char* entry;
        const char* where;
    } cases[] = {
        {R"({"Name": "A", "FireRate": 0})", "/FireRate"},
        {R"({"Name": "A", "FireRate": -0.1})", "/FireRate"},
        {R"({"Name": "A", "Range": -1})", "/Range"},
        {R"({"Name": "A", "Type": 9})", "/Type"},
        {R"({"Name": "A", "Type": -1})", "/Type"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // A fresh path for each case, so that nothing kept from an earlier load can answer for
        // this one.
        std::string path = "data/bad" + std::to_string(i++);
        tw->WriteContent(
            "assets/" + path + ".json",
            std::string(R"({"type": "kx_GameData", "fields": {"AllWeapons": [)") + c.entry + "]}}");
        LoadError e;
        EXPECT_EQ(tw->world().Assets().TryLoad(path, nullptr, e), nullptr) << c.entry;
        EXPECT_NE(e.Message().find(path + ".json"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find(std::string("/AllWeapons/0") + c.where), std::string::npos)
            << e.Message();
    }
    // The counterpart to the table: an entry with just a name loads, so the omitted fields have
    // acceptable defaults and the refusals above come from the values given.
    tw->WriteContent("assets/data/good.json",
                     R"({"type": "kx_GameData", "fields": {"AllWeapons": [{"Name": "A"}]}})");
    LoadError e;
    EXPECT_NE(tw->world().Assets().TryLoad("data/good", nullptr, e), nullptr) << e.Message();
}

// Each fragment becomes the fields of a lone kx_Gun. The GunID cases probe both ends of a
// catalogue with two entries: 2 is the first id past the end, 99 lies far beyond and -1 lies
// below. The catalogue is written before the templates are loaded, since an id can only be judged
// against it.
TEST_F(GunContentTest, WeaponTemplatesWithImpossibleMagazinesAreLoadErrors) {
    struct Case {
        const char* fields;
        const char* field;
    } cases[] = {
        {R"("bulletsPerClip": -1)", "bulletsPerClip"},
        {R"("bulletsPerClip": 0)", "bulletsPerClip"},
        {R"("bulletSpeed": 0)", "bulletSpeed"},
        {R"("bulletSpeed": -40)", "bulletSpeed"},
        {R"("GunID": 2)", "GunID"},
        {R"("GunID": 99)", "GunID"},
        {R"("GunID": -1)", "GunID"},
        {R"("numberOfClips": -3)", "numberOfClips"},
        {R"("pelletsPerShot": 0)", "pelletsPerShot"},
        {R"("roundsPerBurst": 0)", "roundsPerBurst"},
        {R"("reloadPer": 4)", "reloadPer"},
    };
    // A catalogue of two weapons: ids 0 and 1.
    tw->WriteContent("resources/GameData.json",
                     R"({"type": "kx_GameData", "fields": {"AllWeapons": [{"Name": "Rifle"},
                        {"Name": "Pistol"}]}})");
    int i = 0;
    for (const Case& c : cases) {
        std::string name = "weapons/Bad" + std::to_string(i++);
        tw->WriteContent(
            "templates/" + name + ".json",
            std::string(R"({"name": "Bad", "components": [{"type": "kx_Gun", "fields": {)") +
                c.fields + "}}]}");
        LoadError e;
        EXPECT_EQ(tw->world().Templates().TryGet(name, e), nullptr) << c.fields;
        EXPECT_NE(e.Message().find(name + ".json"), std::string::npos) << e.Message();
        // Only the field's name is looked for here, not its full path as in the catalogue test.
        EXPECT_NE(e.Message().find(c.field), std::string::npos) << e.Message();
    }
    // The smallest weapon that can fire, with the catalogue's last id.
    tw->WriteContent("templates/weapons/Good.json",
                     R"({"name": "Good", "components": [{"type": "kx_Gun", "fields": {
                        "GunID": 1, "bulletsPerClip": 1, "bulletSpeed": 0.5}}]})");
    // A bulletSpeed of 0.5 has to pass where 0 and -40 fail, so the rule is a positive speed and
    // not a minimum of 1.
    LoadError e;
    EXPECT_NE(tw->world().Templates().TryGet("weapons/Good", e), nullptr) << e.Message();
}

}  // namespace
}  // namespace fps::test

namespace fps::test {
namespace {

// Loads the game's own content instead of a temporary folder. The fire type is looked up in the
// catalogue through the template's GunID, so moving a catalogue entry without changing the ids
// fails here.
TEST(WeaponTemplates, TheShippedFirearmsLoadWithTheirSoundsAndEffects) {
    RegisterCoreTypes();
    RegisterPhysicsTypes();
    RegisterUiTypes();
    RegisterFpskitTypes();
    TestWorld tw;
    struct Case {
        const char* name;
        int gunID;
        GunType type;
    } cases[] = {
        {"weapons/AssaultRifle", 0, GunType::Machinegun},
        {"weapons/Pistol", 1, GunType::Pistol},
        {"weapons/BurstRifle", 2, GunType::Burst},
        {"weapons/PumpShotgun", 3, GunType::Shotgun},
        {"weapons/SniperRifle", 4, GunType::Sniper},
    };
    for (const Case& c : cases) {
        LoadError e;
        SceneObject* root = tw.world().Templates().TryGet(c.name, e);
        // Fatal, as root is followed next. It also ends the test, so the weapons further down the
        // table are not tried after a failure.
        ASSERT_NE(root, nullptr) << e.Message();
        auto* g = root->GetComponent<kx_Gun>();
        ASSERT_NE(g, nullptr) << c.name;
        EXPECT_EQ(g->GunID, c.gunID) << c.name;
        EXPECT_EQ(kx_GameData::Instance()->GetWeapon(g->GunID).Type, c.type) << c.name;
        EXPECT_TRUE(g->muzzlePoint) << c.name;
        EXPECT_TRUE(g->muzzleFlash) << c.name;
        // The list holds addresses, so no Ref is copied. A set reference is not enough: the clip
        // behind it must hold samples too, and the fatal check comes first because the next line
        // follows the reference.
        for (const Ref<AudioClip>* clip : {&g->FireSound, &g->DryFireSound, &g->ReloadSound,
                                           &g->ReloadSound2, &g->ReloadSound3, &g->TakeSound}) {
            ASSERT_TRUE(*clip) << c.name;
            EXPECT_TRUE((*clip)->HasData()) << c.name << " " << (*clip)->ClipName();
        }
    }
}

// Every weapon the game ships passes the load checks: a magazine, a moving
// bullet and an id in the catalogue.
TEST(WeaponTemplates, EveryShippedWeaponLoadsWithACatalogueEntry) {
    RegisterCoreTypes();
    RegisterPhysicsTypes();
    RegisterUiTypes();
    RegisterFpskitTypes();
    TestWorld tw;
    const std::filesystem::path folder =
        std::filesystem::path(tw.world().ContentRoot()) / "templates" / "weapons";
    // Every JSON file in the folder has to load, but only the templates with a kx_Gun on their
    // root are counted.
    int loaded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        // Template names carry no extension, so Pistol.json is asked for as weapons/Pistol.
        const std::string name = "weapons/" + entry.path().stem().string();
        LoadError e;
        SceneObject* root = tw.world().Templates().TryGet(name, e);
        ASSERT_NE(root, nullptr) << e.Message();
        if (root->GetComponent<kx_Gun>()) ++loaded;
    }
    // A lower bound lets weapons be added without changing the test, while an empty folder still
    // fails instead of passing with nothing checked.
    EXPECT_GE(loaded, 8) << "rifle, pistol, burst rifle, shotgun, sniper, knife, grenade, launcher";
}

}  // namespace
}  // namespace fps::test
