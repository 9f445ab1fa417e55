/*
 * Checks two kinds of one-instance component, then the defaults of the stored preference keys.
 * SetUp registers the component types and writes two scenes with identical content, so loading the
 * second brings in another copy of both services. The lasting service keeps its first instance and
 * the newcomer is removed, while the scene service goes away with its scene and the new scene's
 * copy takes over. The key test stands apart and reads from a Preferences object that nothing has
 * written to.
 */
#include <gtest/gtest.h>

#include "engine/core/CoreTypes.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "game/core/SingletonBehaviour.h"
#include "game/core/StoredKeys.h"
#include "tests/harness/TestWorld.h"

namespace {

class SceneService : public SingletonBehaviour<SceneService> {
    FPS_TYPE(SceneService, fps::Component)
};
// Reflect is defined here because FPS_TYPE declares it; the body is empty as the type has no
// fields to load.
void SceneService::Reflect(fps::TypeBuilder<SceneService>&) {}

class LastingService : public DontDestroyBehaviour<LastingService> {
    FPS_TYPE(LastingService, fps::Component)

public:
    int created = 0;

protected:
    void OnCreate() override {
        DontDestroyBehaviour::OnCreate();
        // Counted after the base call, so a surviving instance that was created once reads 1 even
        // after a second scene load.
        ++created;
    }
};
void LastingService::Reflect(fps::TypeBuilder<LastingService>&) {}

class Marker : public fps::Component {
    FPS_TYPE(Marker, fps::Component)
};
void Marker::Reflect(fps::TypeBuilder<Marker>&) {}

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        fps::RegisterCoreTypes();
        fps::Register<SceneService>();
        fps::Register<LastingService>();
        fps::Register<Marker>();
        tw = fps::test::TestWorld::WithTempContent();
        tw->WriteContent("build.json", R"({"scenes": ["MainMenu", "Level"]})");
        // Both scenes use this text. Marker shares the "Services" object with LastingService so a
        // test can tell removal of the whole object from removal of one component.
        const char* scene = R"({"objects": [
            {"name": "Services", "components": [{"type": "LastingService"}, {"type": "Marker"}]},
            {"name": "Local", "components": [{"type": "SceneService"}]}]})";
        tw->WriteContent("scenes/MainMenu.json", scene);
        tw->WriteContent("scenes/Level.json", scene);
    }
    std::unique_ptr<fps::test::TestWorld> tw;
};

TEST_F(SingletonTest, ASecondCopyOfALastingServiceRemovesItsWholeObject) {
    auto& w = tw->world();
    ASSERT_TRUE(w.LoadScene("MainMenu"));
    LastingService* first = LastingService::Instance();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(w.LoadScene("Level"));
    EXPECT_EQ(LastingService::Instance(), first);
    std::vector<LastingService*> all;
    w.FindObjectsOfType(all, true);
    EXPECT_EQ(all.size(), 1u);
    std::vector<Marker*> markers;
    w.FindObjectsOfType(markers, true);
    EXPECT_EQ(markers.size(), 1u);  // the copy's other component went with it
    EXPECT_EQ(markers[0]->Owner().GetComponent<LastingService>(), first);
    w.Step();
    EXPECT_EQ(first->created, 1);
}

TEST_F(SingletonTest, ASceneServiceRegistersAgainAfterItsSceneIsUnloaded) {
    auto& w = tw->world();
    w.LoadScene("MainMenu");
    SceneService* first = SceneService::Instance();
    ASSERT_NE(first, nullptr);
    // The Ref turns false once its component is destroyed, which the raw pointer could not show.
    fps::Ref<SceneService> firstRef(first);
    w.LoadScene("Level");
    EXPECT_FALSE(firstRef);
    ASSERT_NE(SceneService::Instance(), nullptr);
    EXPECT_EQ(SceneService::Instance()->Owner().GetScene(), w.ActiveScene());
    // Two copies in one scene: creation order decides.
    auto& extra = w.CreateObject("Extra");
    // The active scene already has its SceneService, so this one is the duplicate. Its object is
    // already gone when the Ref below is tested, with no Step in between.
    extra.AddComponent<SceneService>();
    fps::Ref<fps::SceneObject> extraRef(&extra);
    EXPECT_FALSE(extraRef);
}

TEST(StoredKeysTest, AFreshInstallReadsTheDefaults) {
    fps::Preferences prefs;
    EXPECT_EQ(prefs.GetInt(PrefsKeys::AmountDollars, PrefsKeys::AmountDollarsDefault), 0);
    EXPECT_EQ(prefs.GetInt(PrefsKeys::IndexMode, PrefsKeys::IndexModeDefault), 0);
    EXPECT_EQ(prefs.GetString(PrefsKeys::NameLoadingScene, PrefsKeys::NameLoadingSceneDefault), "");
    EXPECT_EQ(prefs.GetInt(PrefsKeys::ForcedLocale, PrefsKeys::ForcedLocaleDefault), -1);
    // None of the game's keys contains a dot, so the kit's composed keys never collide.
    for (const char* k : {PrefsKeys::AmountDollars, PrefsKeys::AmountEXP, PrefsKeys::IndexMode,
                          PrefsKeys::NameLoadingScene, PrefsKeys::Vibration,
                          PrefsKeys::AutoShooting, PrefsKeys::Sounds, PrefsKeys::ForcedLocale})
        EXPECT_EQ(std::string(k).find('.'), std::string::npos) << k;
}

}  // namespace
