#include <gtest/gtest.h>

#include "engine/core/CoreTypes.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Display.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/core/kx_RuntimeSettingsProfile.h"
#include "fpskit/core/kx_Vanta.h"
#include "fpskit/settings/kx_ResolutionHandler.h"
#include "fpskit/settings/kx_ResolutionSettings.h"
#include "fpskit/settings/kx_RuntimeSettings.h"
#include "tests/harness/TestWorld.h"

namespace {

// A settings menu with two windows and an option for "Quality", built in
// code on the shipped game data.
class SettingsMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        fps::RegisterCoreTypes();
        RegisterFpskitTypes();
        dir = fps::test::MakeTempDir();
        fps::Preferences::SetCurrentPath(dir + "/prefs.json");
        kx_GameData::ResetInstance();
        ASSERT_NE(kx_Vanta::Settings(), nullptr);
        auto& w = tw.world();
        menuObject = &w.CreateObject("Menu");
        menuObject->SetActive(false);
        graphics = &w.CreateObject("Graphics", &menuObject->GetTransform());
        audio = &w.CreateObject("Audio", &menuObject->GetTransform());
        graphicsTab = w.CreateObject("GraphicsTab").AddComponent<fps::Button>();
        audioTab = w.CreateObject("AudioTab").AddComponent<fps::Button>();
        title = w.CreateObject("Title").AddComponent<fps::Text>();
        menu = menuObject->AddComponent<kx_RuntimeSettings>();
        menu->windows = {{fps::Ref<fps::SceneObject>(graphics), fps::Ref<fps::Button>(graphicsTab)},
                         {fps::Ref<fps::SceneObject>(audio), fps::Ref<fps::Button>(audioTab)}};
        menu->titleText.Reset(title);
        fps::SceneObject& row = w.CreateObject("QualityRow", &graphics->GetTransform());
        quality = row.AddComponent<kx_SingleSettingsBinding>();
        quality->SettingKeyName = "Quality";
        quality->optionsNames = {"Low", "Medium", "High"};
        quality->autoUpperCase = true;
        label = w.CreateObject("QualityLabel").AddComponent<fps::Text>();
        quality->optionText.Reset(label);
        menuObject->SetActive(true);
        tw.world().StepFrames(2);
    }
    void TearDown() override {
        kx_GameData::ResetInstance();
        fps::Preferences::SetCurrentPath("");
        fps::test::RemoveTree(dir);
    }
    kx_RuntimeSettingsProfile& profile() { return *kx_Vanta::Settings(); }
    std::string Stored() {
        return fps::Preferences::Current().GetString(
            kx_RuntimeSettingsProfile::SettingKey("Quality"), "none");
    }
    fps::test::TestWorld tw;
    std::string dir;
    fps::SceneObject* menuObject = nullptr;
    fps::SceneObject* graphics = nullptr;
    fps::SceneObject* audio = nullptr;
    fps::Button* graphicsTab = nullptr;
    fps::Button* audioTab = nullptr;
    fps::Text* title = nullptr;
    fps::Text* label = nullptr;
    kx_RuntimeSettings* menu = nullptr;
    kx_SingleSettingsBinding* quality = nullptr;
};

TEST_F(SettingsMenuTest, TheDefaultWindowOpensAndTabsSwitchWindows) {
    EXPECT_TRUE(graphics->ActiveSelf());
    EXPECT_FALSE(audio->ActiveSelf());
    EXPECT_FALSE(graphicsTab->Interactable());
    EXPECT_EQ(title->GetText(), "GRAPHICS");
    menu->ChangeWindow(1);
    EXPECT_FALSE(graphics->ActiveSelf());
    EXPECT_TRUE(audio->ActiveSelf());
    EXPECT_TRUE(graphicsTab->Interactable());
    EXPECT_EQ(title->GetText(), "AUDIO");
}

TEST_F(SettingsMenuTest, AnOptionLoadsItsSettingAndCyclesBothWays) {
    EXPECT_EQ(quality->currentOption, 2);  // the shipped "Quality" is 2
    EXPECT_EQ(label->GetText(), "HIGH");
    quality->ChangeOption(true);
    EXPECT_EQ(quality->currentOption, 0);
    quality->ChangeOption(false);  // backward from 0 of three: 2
    EXPECT_EQ(quality->currentOption, 2);
    quality->ChangeOption(false);
    EXPECT_EQ(label->GetText(), "MEDIUM");
}

TEST_F(SettingsMenuTest, WithoutAutoSaveAChangeIsStoredOnlyWhenApplied) {
    profile().SetSettingOf("Quality", 2, true);  // stored before
    quality->ChangeOption(true);
    EXPECT_EQ(profile().settingValues[0].Name, "Quality");
    EXPECT_EQ(Stored(), "2");
    EXPECT_EQ(profile().GetInt("Quality"), std::optional<int>(2));
    menu->RevertAll();
    EXPECT_EQ(quality->currentOption, 2);
    quality->ChangeOption(true);
    menu->ApplySettings();
    EXPECT_EQ(Stored(), "0");
    menu->autoSaveSettings = true;
    quality->ChangeOption(true);
    EXPECT_EQ(Stored(), "1");
}

TEST_F(SettingsMenuTest, AStringSettingIsRefusedByAnOptionCycler) {
    fps::LogCapture log;
    profile().settingValues.push_back(
        {"Player", kx_RuntimeSettingsProfile::SettingValue::ValueType::String, "Ada", false});
    quality->SettingKeyName = "Player";
    quality->Load();
    EXPECT_TRUE(log.Contains("Setting Player is a invalid type"));
}

}  // namespace

// The display-mode and resolution lists on option cyclers of their own.
class ResolutionMenuTest : public SettingsMenuTest {
protected:
    kx_SingleSettingsBinding* AddList(const char* name, SettingType type, bool upper) {
        auto& w = tw.world();
        fps::SceneObject& row = w.CreateObject(name, &graphics->GetTransform());
        row.SetActive(false);
        auto* binding = row.AddComponent<kx_SingleSettingsBinding>();
        binding->autoUpperCase = upper;
        binding->optionText.Reset(
            w.CreateObject(std::string(name) + "Label").AddComponent<fps::Text>());
        auto* list = row.AddComponent<kx_ResolutionSettings>();
        list->settingType = type;
        list->settingsBinding.Reset(binding);
        lists.push_back(list);
        row.SetActive(true);
        return binding;
    }
    std::vector<kx_ResolutionSettings*> lists;
};

TEST_F(ResolutionMenuTest, DisplayModesAreSpacedAndStartOnTheStoredOrThePlatformsMode) {
    fps::Display::SetResolution(1920, 1080, fps::FullScreenMode::MaximizedWindow);
    profile().SetSettingOf("Display Mode", -1, true);
    kx_SingleSettingsBinding* modes = AddList("Modes", SettingType::DisplayMode, false);
    tw.world().StepFrames(2);
    EXPECT_EQ(modes->optionsNames,
              (std::vector<std::string>{"Exclusive Full Screen", "Full Screen Window",
                                        "Maximized Window", "Windowed"}));
    EXPECT_EQ(modes->currentOption, 2);
    EXPECT_EQ(modes->optionText->GetText(), "Maximized Window");

    menu->autoSaveSettings = true;
    lists[0]->OnChangeDisplayMode(1);
    const auto stored = profile().GetSettingOf("Display Mode");
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::get<int>(*stored), 1);
    kx_SingleSettingsBinding* upper = AddList("ModesUpper", SettingType::DisplayMode, true);
    tw.world().StepFrames(2);
    EXPECT_EQ(upper->currentOption, 1);
    EXPECT_EQ(upper->optionText->GetText(), "FULL SCREEN WINDOW");
}

TEST_F(ResolutionMenuTest, ResolutionsCollapseRefreshRatesAndStartOnTheCurrentSize) {
    fps::Display::SetResolutions({{1280, 720, 60}, {1920, 1080, 60}, {1920, 1080, 144}});
    fps::Display::SetResolution(1920, 1080, fps::FullScreenMode::Windowed);
    kx_SingleSettingsBinding* sizes = AddList("Sizes", SettingType::Resolution, false);
    tw.world().StepFrames(2);
    EXPECT_EQ(sizes->optionsNames, (std::vector<std::string>{"1280 X 720", "1920 X 1080"}));
    EXPECT_EQ(sizes->currentOption, 1);
    EXPECT_EQ(sizes->optionText->GetText(), "1920 X 1080");
    lists[0]->OnChangeResolution(0);
    EXPECT_EQ(ResolutionHandlerData::Current().CurrentResolutionRelativeID, 0);
    EXPECT_EQ(ResolutionHandlerData::Current().GetRelativeResolution(0).width, 1280);
}
