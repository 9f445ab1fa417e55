/*
 * Checks how a settings profile turns stored text into typed values and hands them to the display
 * and to listeners. Text enters through the preferences under the profile's key and leaves through
 * the typed getters or when the settings are applied. A stored text wins over the value in the
 * profile's own row, which is why a change that was not saved stays unseen by readers. Display and
 * resolution data are static, so they are put in a known state before each test.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/platform/Display.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_RuntimeSettingsProfile.h"
#include "fpskit/settings/kx_ResolutionHandler.h"
#include "tests/harness/TestWorld.h"

namespace {

using Profile = kx_RuntimeSettingsProfile;
using Type = Profile::SettingValue::ValueType;

// The profile is built here and not taken from the game data, so tests can rely on its rows and
// their order: index 0 is "Volume". The log capture is a member and therefore also covers SetUp.
class RuntimeSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fps::test::MakeTempDir();
        fps::Preferences::SetCurrentPath(dir + "/prefs.json");
        profile.settingValues = {{"Volume", Type::Float, "0.8", false},
                                 {"Bloom", Type::Bool, "1", false},
                                 {"Quality", Type::Integer, "2", false},
                                 {"Display Mode", Type::Integer, "-1", false},
                                 {"Player", Type::String, "Ada", false}};
        // Two modes share one size and differ in refresh rate alone, which gives the resolution
        // list something to merge.
        fps::Display::SetResolutions({{1280, 720, 60}, {1920, 1080, 60}, {1920, 1080, 144}});
        fps::Display::SetResolution(1920, 1080, fps::FullScreenMode::Windowed);
        // Emptied because the list is static, and one test needs to see it built on demand.
        ResolutionHandlerData::Current() = {};
    }
    void TearDown() override {
        fps::Preferences::SetCurrentPath("");
        fps::test::RemoveTree(dir);
    }
    void Store(const char* name, const char* text) {
        fps::Preferences::Current().SetString(Profile::SettingKey(name), text);
    }
    std::string dir;
    Profile profile;
    fps::LogCapture log;
};

// The expected value carries its type, so the comparison fails on a right number of the wrong
// type. Spaces, a leading plus and an exponent are accepted: " -2.5e-1 " reads as -0.25.
TEST_F(RuntimeSettingsTest, StoredTextIsReadByTheSettingsType) {
    struct Row {
        const char* name;
        const char* stored;
        Profile::Setting expected;
    };
    for (Row r :
         {Row{"Volume", "0,5", 0.5f},  // a comma reads as the decimal point
          Row{"Volume", " -2.5e-1 ", -0.25f}, Row{"Bloom", "true", false},  // only "1" is true
          Row{"Bloom", "1", true}, Row{"Quality", "+4", 4},
          Row{"Player", "Bob", std::string("Bob")}}) {
        Store(r.name, r.stored);
        EXPECT_EQ(profile.GetSettingOf(r.name), std::optional<Profile::Setting>(r.expected))
            << r.name << " " << r.stored;
    }
    EXPECT_TRUE(log.Texts(fps::LogLevel::Warning).empty());
}

// The two failures differ for the caller. An undefined name gives no value, while unreadable text
// gives a value of zero; both log a warning.
TEST_F(RuntimeSettingsTest, UndefinedAndUnparsableSettingsWarn) {
    EXPECT_FALSE(profile.GetSettingOf("Gamma").has_value());
    EXPECT_TRUE(log.Contains(
        "The setting Gamma has not been defined in the current setting profile in GameData."));
    Store("Quality", "high");
    // The result is 0 and not the 2 in the profile's row, so unreadable text does not fall back to
    // the default.
    EXPECT_EQ(profile.GetInt("Quality"), std::optional<int>(0));
    EXPECT_TRUE(log.Contains("Can't parse the settings 'Quality' with the value: high"));
    // Not-a-number and infinities are no numbers a setting can hold (a field
    // of view of "nan" would break the camera).
    for (const char* text : {"nan", "inf", "-Infinity", "1e39"}) {
        // "1e39" is a well-formed number but lies beyond the largest float, about 3.4e38, so it is
        // refused like an infinity.
        Store("Volume", text);
        EXPECT_EQ(profile.GetFloat("Volume"), std::optional<float>(0.0f)) << text;
        EXPECT_TRUE(
            log.Contains(std::string("Can't parse the settings 'Volume' with the value: ") + text))
            << text;
    }
    // Asking for an immediate save does not create a setting: a name without a row in the profile
    // leaves no key behind.
    profile.SetSettingOf("Gamma", 2.2f, true);
    EXPECT_FALSE(fps::Preferences::Current().HasKey(Profile::SettingKey("Gamma")));
}

// The last argument decides whether the text is stored at once. After 0.3 is stored, the unsaved
// 0.9 sits in the row marked as modified while readers still get 0.3. Saving writes the 0.9 and
// clears the mark.
TEST_F(RuntimeSettingsTest, WithoutAutoSaveAStoredValueStaysWhatReadersSee) {
    profile.SetSettingOf("Volume", 0.3f, true);
    EXPECT_EQ(fps::Preferences::Current().GetString(Profile::SettingKey("Volume")), "0.3");
    profile.SetSettingOf("Volume", 0.9f, false);
    EXPECT_EQ(profile.settingValues[0].Value, "0.9");
    EXPECT_TRUE(profile.settingValues[0].hasBeenModified);
    EXPECT_EQ(profile.GetFloat("Volume"), std::optional<float>(0.3f));
    profile.SaveSettings();
    EXPECT_EQ(profile.GetFloat("Volume"), std::optional<float>(0.9f));
    EXPECT_FALSE(profile.settingValues[0].hasBeenModified);
    profile.SetSettingOf("Bloom", false, true);
    EXPECT_EQ(fps::Preferences::Current().GetString(Profile::SettingKey("Bloom")), "0");
    profile.DeleteSavedSettings();
    EXPECT_FALSE(fps::Preferences::Current().HasKey(Profile::SettingKey("Volume")));
}

// The first mode of a size stands for the others, so 1920 X 1080 is listed once, with 60 and not
// 144. Callers may pass an index outside the list and still get a usable entry.
TEST_F(RuntimeSettingsTest, RefreshRatesOfOneSizeGiveOneEntry) {
    ResolutionHandlerData::FetchResolutions();
    const auto& h = ResolutionHandlerData::Current();
    EXPECT_EQ(h.GetResolutionNames(), (std::vector<std::string>{"1280 X 720", "1920 X 1080"}));
    EXPECT_EQ(h.CurrentResolutionAbsoluteID, 1);
    EXPECT_EQ(h.CurrentResolutionRelativeID, 1);
    EXPECT_EQ(h.GetResolution(7).width, 1280);  // unknown index: the first entry
    EXPECT_EQ(h.GetRelativeResolution(1).refreshRate, 60);
}

// The screen is set to a size that is not in the list and to a mode other than the one from SetUp,
// so any write to the display would be noticed.
TEST_F(RuntimeSettingsTest, DisplayModeMinusOneLeavesTheScreenAlone) {
    fps::Display::SetResolution(1600, 900, fps::FullScreenMode::MaximizedWindow);
    profile.ApplySettings(ResolutionApplication::ApplyCurrent, false);
    EXPECT_EQ(fps::Display::CurrentResolution().width, 1600);
    EXPECT_EQ(fps::Display::CurrentMode(), fps::FullScreenMode::MaximizedWindow);
}

TEST_F(RuntimeSettingsTest, ApplyingAUserPickWithoutAResolutionMenuBuildsTheList) {
    Store("Display Mode", "1");
    fps::Display::SetResolution(1280, 720, fps::FullScreenMode::Windowed);
    // The test proves something only if the list is still empty here; applying must then fetch it.
    // The size stays at the current 1280 x 720, and the stored "1" selects the full-screen window.
    ASSERT_TRUE(ResolutionHandlerData::Current().resolutions.empty());
    profile.ApplyResolutionSettings(ResolutionApplication::ApplyUserSelected);
    EXPECT_EQ(ResolutionHandlerData::Current().resolutions.size(), 2u);
    EXPECT_EQ(fps::Display::CurrentResolution().width, 1280);
    EXPECT_EQ(fps::Display::CurrentMode(), fps::FullScreenMode::FullScreenWindow);
}

// Applying raises the effect event without being asked, while the general change event follows the
// second argument. Bloom is the third of the five flags.
TEST_F(RuntimeSettingsTest, ApplyingPushesGraphicsAndRaisesTheEvents) {
    fps::World world;  // the events' lists belong to the running world
    int effects = 0, changed = 0;
    bool bloom = false;
    auto t1 = kx_EventHandler::onEffectChange.Subscribe([&](bool, bool, bool b, bool, bool) {
        ++effects;
        bloom = b;
    });
    auto t2 = kx_EventHandler::onGameSettingsChange.Subscribe([&] { ++changed; });
    Store("Quality", "5");
    profile.ApplySettings(ResolutionApplication::NoApply, false);
    EXPECT_EQ(fps::Display::QualityLevel(), 5);
    EXPECT_EQ(effects, 1);
    EXPECT_TRUE(bloom);
    EXPECT_EQ(changed, 0);
    profile.ApplySettings(ResolutionApplication::NoApply, true);
    EXPECT_EQ(changed, 1);
    // Both handlers refer to locals of this test, so they are removed before those locals end.
    kx_EventHandler::onEffectChange.Unsubscribe(t1);
    kx_EventHandler::onGameSettingsChange.Unsubscribe(t2);
}

}  // namespace
