// The player's look settings: the stored sensitivity and invert-Y reach the
// mouse look when the player is set up, and a change in a settings menu
// reaches it at once.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/CoreTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/core/kx_RuntimeSettingsProfile.h"
#include "fpskit/core/kx_SettingNames.h"
#include "fpskit/core/kx_Vanta.h"
#include "fpskit/settings/kx_RuntimeSettings.h"
#include "fpskit/settings/kx_SingleSettingsSlider.h"
#include "fpskit/settings/kx_TextTable.h"
#include "tests/fpskit/player/PlayerRig.h"

namespace {

using Profile = kx_RuntimeSettingsProfile;

// Preferences and game data are reached through static calls, so a value stored by one test would
// otherwise be read by the next. Each test therefore gets a preferences file in its own temporary
// directory and a reset game data instance.
class LookSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fps::RegisterCoreTypes();
        fps::RegisterRenderTypes();
        RegisterFpskitTypes();
        dir = fps::test::MakeTempDir();
        fps::Preferences::SetCurrentPath(dir + "/prefs.json");
        kx_GameData::ResetInstance();
    }
    // The path leaves the temporary directory before that directory is deleted. The text lookup is
    // cleared for tests that set none too, because it is static and would otherwise outlive the
    // test that set it.
    void TearDown() override {
        kx_TextTable::SetLookup(nullptr);
        kx_GameData::ResetInstance();
        fps::Preferences::SetCurrentPath("");
        fps::test::RemoveTree(dir);
    }
    // Writes raw text under the key the profile derives from the name, past the profile's own
    // typing, so a test can store forms such as "0,5" or "true".
    void Store(const char* name, const char* text) {
        fps::Preferences::Current().SetString(Profile::SettingKey(name), text);
    }
    std::string dir;
};

TEST_F(LookSettingsTest, ThePlayerStartsWithTheStoredSensitivityAndInversion) {
    struct Case {
        const char* sensitivity;  // stored text, or null for none
        const char* invert;
        float wantSensitivity;
        bool wantInvert;
    };
    const Case cases[] = {
        {nullptr, nullptr, 3, false},  // the game data's defaults
        {"5.5", "1", 5.5f, true},
        {"0,5", "0", 0.5f, false},       // a comma reads as the decimal point
        {"1.25", "true", 1.25f, false},  // only "1" is on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sensitivity ? c.sensitivity : "defaults");
        // Clears what the row before stored, so that null means no stored value wherever the row
        // stands in the table.
        fps::Preferences::Current().DeleteAll();
        if (c.sensitivity) Store(kSensitivitySetting, c.sensitivity);
        if (c.invert) Store(kInvertYSetting, c.invert);
        // Built after the values are stored, because the look settings are read while the player
        // is set up. A rig kept across rows would still hold the first row's values.
        fps::test::PlayerRig rig;
        ASSERT_NE(kx_Vanta::Settings(), nullptr);
        const MouseLook& look = rig.fpc->mouseLook;
        EXPECT_FLOAT_EQ(look.sensitivity, c.wantSensitivity);
        EXPECT_FLOAT_EQ(look.CurrentSensitivity, c.wantSensitivity);
        EXPECT_EQ(look.InvertVertical, c.wantInvert);
    }
}

// With nothing stored for sensitivity the default 3 applies, so a vertical push of 2 turns the
// head by 6 degrees. Inversion may change the sign only, not the size.
TEST_F(LookSettingsTest, InversionTurnsTheSamePushTheOtherWay) {
    float pitches[2] = {};
    for (int invert = 0; invert < 2; ++invert) {
        Store(kInvertYSetting, invert ? "1" : "0");
        fps::test::PlayerRig rig;
        MouseLook& look = rig.fpc->mouseLook;
        look.Move(rig.player->GetTransform(), *rig.head, nullptr, 0, 2);
        // Angles above 180 are folded to their negative equal, so that a pitch of 354 reads as -6
        // and the two directions compare as signed numbers.
        float x = rig.head->LocalRotation().EulerAngles().x;
        pitches[invert] = x > 180 ? x - 360 : x;
    }
    EXPECT_NEAR(pitches[0], -6, 1e-3f);  // 3 x 2 degrees, looking up
    EXPECT_NEAR(pitches[1], 6, 1e-3f);
}

// A profile that lacks the settings and a null profile must both leave the look untouched. Asking
// a profile for an undefined setting normally logs a warning, so the empty log shows that this
// case is handled without one.
TEST_F(LookSettingsTest, AProfileWithoutTheLookSettingsLeavesTheScenesValuesSilently) {
    Profile bare;
    bare.settingValues = {{kFovSetting, Profile::SettingValue::ValueType::Float, "70", false}};
    MouseLook look;
    // These values differ from the game data's 3 and false, so a fall back to the defaults would
    // show up in the checks.
    look.sensitivity = 2;
    look.CurrentSensitivity = 2;
    look.InvertVertical = true;
    fps::LogCapture log;
    look.ApplyLookSettings(&bare);
    look.ApplyLookSettings(nullptr);
    EXPECT_FLOAT_EQ(look.sensitivity, 2);
    EXPECT_FLOAT_EQ(look.CurrentSensitivity, 2);
    EXPECT_TRUE(look.InvertVertical);
    EXPECT_TRUE(log.Texts().empty());
}

// A settings menu that stores and applies each change, with a sensitivity
// slider and an invert-Y option, beside a player.
class LookSettingsMenuTest : public LookSettingsTest {
protected:
    void SetUp() override {
        LookSettingsTest::SetUp();
        rig = std::make_unique<fps::test::PlayerRig>();
        ASSERT_NE(kx_Vanta::Settings(), nullptr);
        fps::World& w = rig->world();
        fps::SceneObject& menuObject = w.CreateObject("Menu");
        // The menu stays inactive until its components have their fields, so nothing beneath it
        // starts with a missing slider, label or setting name.
        menuObject.SetActive(false);
        menu = menuObject.AddComponent<kx_RuntimeSettings>();
        menu->defaultWindow = -1;
        // With both flags on, one change goes to the preferences and to the player in the same
        // call. The tests below rely on this and never call the menu's own apply.
        menu->autoSaveSettings = true;
        menu->applySettingsOnChange = true;
        fps::SceneObject& sliderObject = w.CreateObject("Sensitivity", &menuObject.GetTransform());
        slider = sliderObject.AddComponent<fps::Slider>();
        slider->SetRange(0.5f, 10);
        sensitivity = sliderObject.AddComponent<kx_SingleSettingsSlider>();
        sensitivity->SettingKeyName = kSensitivitySetting;
        sensitivity->slider.Reset(slider);
        fps::SceneObject& invertObject = w.CreateObject("InvertY", &menuObject.GetTransform());
        invert = invertObject.AddComponent<kx_SingleSettingsBinding>();
        invert->SettingKeyName = kInvertYSetting;
        // Names and keys run in parallel, and the position is the value stored: index 1 is "On"
        // and is saved as "1", the one text that reads as true. Swapping the order would invert
        // the option.
        invert->optionsNames = {"Off", "On"};
        invert->optionsKeys = {"settings.off", "settings.on"};
        label = invertObject.AddComponent<fps::Text>();
        invert->optionText.Reset(label);
        menuObject.SetActive(true);
        w.StepFrames(2);
    }
    MouseLook& look() { return rig->fpc->mouseLook; }
    std::unique_ptr<fps::test::PlayerRig> rig;
    kx_RuntimeSettings* menu = nullptr;
    fps::Slider* slider = nullptr;
    kx_SingleSettingsSlider* sensitivity = nullptr;
    kx_SingleSettingsBinding* invert = nullptr;
    fps::Text* label = nullptr;
};

TEST_F(LookSettingsMenuTest, TheMenuShowsTheStoredValuesAndChangesApplyAtOnce) {
    EXPECT_FLOAT_EQ(slider->Value(), 3);
    EXPECT_EQ(label->GetText(), "Off");
    // The value is set through the settings row, not on the player, so the checks cover the whole
    // path from row to profile, preferences and mouse look. The number 6 is stored as "6", without
    // decimals.
    sensitivity->UpdateValue(6);
    EXPECT_FLOAT_EQ(look().sensitivity, 6);
    EXPECT_FLOAT_EQ(look().CurrentSensitivity, 6);
    EXPECT_EQ(fps::Preferences::Current().GetString(Profile::SettingKey(kSensitivitySetting)), "6");
    invert->ChangeOption(true);
    EXPECT_TRUE(look().InvertVertical);
    EXPECT_EQ(label->GetText(), "On");
    EXPECT_EQ(fps::Preferences::Current().GetString(Profile::SettingKey(kInvertYSetting)), "1");
    // Two options wrap around, so a second step forward goes from 1 back to 0.
    invert->ChangeOption(true);
    EXPECT_FALSE(look().InvertVertical);
}

// The aim factor multiplies the base sensitivity: 3 x 0.5 gives 1.5, and after the change to 4 it
// gives 2. Leaving the aim must return to the new 4, not to the 3 that held when aiming began.
TEST_F(LookSettingsMenuTest, AChangeWhileAimingKeepsTheAimFactor) {
    look().aimSensitivity = 0.5f;
    look().OnAimChange(true);
    EXPECT_FLOAT_EQ(look().CurrentSensitivity, 1.5f);
    sensitivity->UpdateValue(4);
    EXPECT_FLOAT_EQ(look().CurrentSensitivity, 2);
    look().OnAimChange(false);
    EXPECT_FLOAT_EQ(look().CurrentSensitivity, 4);
}

TEST_F(LookSettingsMenuTest, OptionLabelsFollowTheTextTableAndItsLanguage) {
    // Static so that the lookup can read it without a capture. Changing the word then stands for a
    // change of language under the same key.
    static std::string word;
    word = "Ein";
    kx_TextTable::SetLookup(
        [](std::string_view key) { return key == "settings.on" ? word : std::string(); });
    invert->ChangeOption(true);
    EXPECT_EQ(label->GetText(), "Ein");
    word = "Вкл.";
    // The option itself is not touched here, so the new text can reach the label only through this
    // notice. The label is read a frame later.
    kx_TextTable::LanguageChanged();
    rig->world().StepFrames(1);
    EXPECT_EQ(label->GetText(), "Вкл.");
    invert->ChangeOption(true);  // a key the table lacks shows the option's name
    EXPECT_EQ(label->GetText(), "Off");
}

}  // namespace
