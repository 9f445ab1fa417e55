/*
 * Builds a settings menu in code and checks what its rows do with a change: show it, store it,
 * apply it or take it back. A row takes its value from the shared game data profile when it starts
 * and hands changes back to that profile; the menu's two flags decide whether a change is also
 * stored and applied at once. The later fixtures add rows to the menu the first one builds, so its
 * setup has to run before theirs. Rows are wired while inactive, and frames are stepped before
 * their results are read.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/CoreTypes.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Display.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/core/kx_RuntimeSettingsProfile.h"
#include "fpskit/core/kx_Vanta.h"
#include "fpskit/settings/kx_ResolutionHandler.h"
#include "fpskit/settings/kx_ResolutionSettings.h"
#include "fpskit/settings/kx_RuntimeSettings.h"
#include "fpskit/settings/kx_SingleSettingsSlider.h"
#include "tests/harness/RefusedField.h"
#include "tests/harness/TestWorld.h"

namespace {

// A settings menu with two windows and an option for "Quality", built in
// code on the shipped game data.
class SettingsMenuTest : public ::testing::Test {
protected:
    // Types are registered and the preferences path is set before the game data is reset and read,
    // so the profile works on the temporary file from its first use.
    void SetUp() override {
        fps::RegisterCoreTypes();
        RegisterFpskitTypes();
        dir = fps::test::MakeTempDir();
        fps::Preferences::SetCurrentPath(dir + "/prefs.json");
        kx_GameData::ResetInstance();
        ASSERT_NE(kx_Vanta::Settings(), nullptr);
        auto& w = tw.world();
        menuObject = &w.CreateObject("Menu");
        // Inactive until the windows, tabs and rows are in place, since the menu opens its default
        // window and the rows read their settings when they start.
        menuObject->SetActive(false);
        graphics = &w.CreateObject("Graphics", &menuObject->GetTransform());
        audio = &w.CreateObject("Audio", &menuObject->GetTransform());
        // Tabs, title and label are reached through the references set below, so they need no
        // place under the menu and stay active when a window closes.
        graphicsTab = w.CreateObject("GraphicsTab").AddComponent<fps::Button>();
        audioTab = w.CreateObject("AudioTab").AddComponent<fps::Button>();
        title = w.CreateObject("Title").AddComponent<fps::Text>();
        menu = menuObject->AddComponent<kx_RuntimeSettings>();
        menu->windows = {{fps::Ref<fps::SceneObject>(graphics), fps::Ref<fps::Button>(graphicsTab)},
                         {fps::Ref<fps::SceneObject>(audio), fps::Ref<fps::Button>(audioTab)}};
        menu->titleText.Reset(title);
        // Placed in the first window because that one opens by default. A row in the closed window
        // would not have started when the tests begin.
        fps::SceneObject& row = w.CreateObject("QualityRow", &graphics->GetTransform());
        quality = row.AddComponent<kx_SingleSettingsBinding>();
        quality->SettingKeyName = "Quality";
        quality->optionsNames = {"Low", "Medium", "High"};
        // Affects the shown text alone: the option stays "High" and the label reads "HIGH".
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
    // Gives the live profile of the game data, not a copy, so a test that changes it changes what
    // the menu's rows read. SetUp has already checked that the pointer is not null.
    kx_RuntimeSettingsProfile& profile() { return *kx_Vanta::Settings(); }
    // Returns "none" for a missing key, which no stored number can be mistaken for.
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

// The open window's tab cannot be pressed, and it becomes available again once another window
// opens. The title is the window object's name in capitals, so "Graphics" gives "GRAPHICS".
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

// Stepping forward from the last option, 2, wraps to 0. The last step back goes from 2 to 1, which
// is "Medium".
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

// Follows one value through the three places it can live. The option goes from 2 to 0 while the
// stored text stays "2", so reverting brings back 2. Changing again and applying stores "0", and
// with auto-save on the next step stores "1" without an apply.
TEST_F(SettingsMenuTest, WithoutAutoSaveAChangeIsStoredOnlyWhenApplied) {
    // With nothing stored, readers would see the profile's own unsaved value, and there would be
    // no older value to revert to.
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

// A cycler's value is an index into its options, which a text such as "Ada" cannot supply, so
// loading warns about the type.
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
    // Adds a row whose options come from a resolution component instead of a named setting, and
    // returns the cycler that shows them. The components themselves collect in creation order, so
    // index 0 is the first list a test adds.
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
        // The component needs its cycler before it starts, as it fills that cycler's options and
        // picks the first one shown.
        list->settingsBinding.Reset(binding);
        lists.push_back(list);
        // Activated last. The parent window is open, so the row can start in the frames the test
        // steps next.
        row.SetActive(true);
        return binding;
    }
    std::vector<kx_ResolutionSettings*> lists;
};

// Options follow the order of the display modes, so a stored number is also an option index. The
// stored -1 names no mode, and the list starts on the display's own, maximized, at 2. Once 1 is
// stored, that wins over the display.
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
    // A second list is needed because the starting option is chosen when a list starts; it also
    // shows that capitals do not disturb the choice.
    kx_SingleSettingsBinding* upper = AddList("ModesUpper", SettingType::DisplayMode, true);
    tw.world().StepFrames(2);
    EXPECT_EQ(upper->currentOption, 1);
    EXPECT_EQ(upper->optionText->GetText(), "FULL SCREEN WINDOW");
}

TEST_F(ResolutionMenuTest, ResolutionsCollapseRefreshRatesAndStartOnTheCurrentSize) {
    fps::Display::SetResolutions({{1280, 720, 60}, {1920, 1080, 60}, {1920, 1080, 144}});
    // Set before the row is added, because the list looks for the current size when it starts. Two
    // modes of 1920 x 1080 collapse into one entry, so the index is 1 of two.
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

namespace {

// Sliders for "FOV" (whole degrees, 50 to 90) and "Volume" (shown as a
// percentage) in the menu's open window, and one for "FOV" in the closed one.
class SliderMenuTest : public SettingsMenuTest {
protected:
    // The base builds the menu and opens the graphics window first; the sliders are then hung into
    // the finished windows.
    void SetUp() override {
        SettingsMenuTest::SetUp();
        fov = AddSlider("Fov", *graphics, "FOV", 50, 90, true);
        volume = AddSlider("Volume", *graphics, "Volume", 0, 1, false);
        // Format and multiplier have to be set before the frames below, in which the slider first
        // fills its label. A volume of 1 times 100 is then shown as "100%".
        volume->valueFormat = "{0:.0f}%";
        volume->displayMultiplier = 100;
        closedFov = AddSlider("ClosedFov", *audio, "FOV", 50, 90, true);
        tw.world().StepFrames(2);
    }
    // Builds a slider with the settings component on the same object. The range and whole-number
    // rule are in place before the setting is loaded, so a loaded value is already fitted to them.
    kx_SingleSettingsSlider* AddSlider(const char* name, fps::SceneObject& window,
                                       const char* setting, float min, float max, bool whole) {
        auto& w = tw.world();
        fps::SceneObject& row = w.CreateObject(name, &window.GetTransform());
        row.SetActive(false);
        auto* s = row.AddComponent<fps::Slider>();
        s->SetRange(min, max);
        s->SetWholeNumbers(whole);
        auto* binding = row.AddComponent<kx_SingleSettingsSlider>();
        binding->SettingKeyName = setting;
        binding->slider.Reset(s);
        binding->valueText.Reset(w.CreateObject(std::string(name) + "Label", &row.GetTransform())
                                     .AddComponent<fps::Text>());
        binding->valueTextTMP.Reset(
            w.CreateObject(std::string(name) + "Shadow", &row.GetTransform())
                .AddComponent<fps::Text>());
        // As content binds it: the slider's change event reaches UpdateValue.
        s->onValueChanged.calls.push_back(
            {fps::Ref<fps::Object>(binding), "UpdateValue", fps::Value{}, true});
        row.SetActive(true);
        return binding;
    }
    static std::string Label(const kx_SingleSettingsSlider* s) { return s->valueText->GetText(); }
    // Reads the preferences directly, past the profile, to tell a stored value from one that the
    // profile merely holds.
    static std::string StoredText(const char* name) {
        return fps::Preferences::Current().GetString(kx_RuntimeSettingsProfile::SettingKey(name),
                                                     "none");
    }
    kx_SingleSettingsSlider* fov = nullptr;
    kx_SingleSettingsSlider* volume = nullptr;
    kx_SingleSettingsSlider* closedFov = nullptr;
};

TEST_F(SliderMenuTest, SlidersStartOnTheirSettingsAndShowThemFormatted) {
    // The shipped "FOV" is 65 and "Volume" 1.
    EXPECT_EQ(fov->currentValue, 65);
    EXPECT_EQ(fov->slider->Value(), 65);
    EXPECT_EQ(Label(fov), "65");
    EXPECT_EQ(fov->valueTextTMP->GetText(), "65");
    EXPECT_EQ(volume->currentValue, 1);
    EXPECT_EQ(Label(volume), "100%");
    // A slider in a closed window has not started.
    EXPECT_EQ(closedFov->currentValue, 0);
}

// The two halves differ by the menu's flags. With both off, a move changes the label and the
// profile but neither the preferences nor the listeners; with both on, one call reaches them all.
TEST_F(SliderMenuTest, MovingTheSliderStoresTheValueAndAppliesItWhenTheMenuSaysSo) {
    int applied = 0;
    kx_EventHandler::onGameSettingsChange.Subscribe([&] { ++applied; });
    // Enters through the slider's change event. The slider rounds 72.4 to 72 first, so the setting
    // never sees the fraction.
    fov->slider->SetValue(72.4f);  // the slider's own change: whole degrees
    EXPECT_EQ(fov->currentValue, 72);
    EXPECT_EQ(Label(fov), "72");
    EXPECT_EQ(profile().GetFloat("FOV"), std::optional<float>(72));  // nothing stored before
    EXPECT_EQ(StoredText("FOV"), "none");
    EXPECT_EQ(applied, 0);

    menu->autoSaveSettings = true;
    menu->applySettingsOnChange = true;
    volume->UpdateValue(0.25f);  // called by code: the slider follows
    EXPECT_EQ(volume->slider->Value(), 0.25f);
    EXPECT_EQ(Label(volume), "25%");
    EXPECT_EQ(StoredText("Volume"), "0.25");
    // The count is 1 and not 2: moving the slider to follow the value must not come back as a
    // second change.
    EXPECT_EQ(applied, 1);

    // Revert reads the stored text back onto the slider, without a change event.
    volume->slider->SetValueWithoutNotify(0.9f);
    volume->Revert();
    EXPECT_EQ(volume->slider->Value(), 0.25f);
    EXPECT_EQ(applied, 2);  // reverting applies what it read, as loading does
}

// The new text is written past the rows, so they learn of it from the revert alone. The slider in
// the closed window has not started and still holds 0, yet it must load as well.
TEST_F(SliderMenuTest, RevertAllLoadsEverySliderAmongTheMenusChildrenOpenOrNot) {
    fps::Preferences::Current().SetString(kx_RuntimeSettingsProfile::SettingKey("FOV"), "80");
    menu->RevertAll();
    EXPECT_EQ(fov->currentValue, 80);
    EXPECT_EQ(closedFov->currentValue, 80);
    EXPECT_EQ(closedFov->slider->Value(), 80);
    EXPECT_EQ(Label(closedFov), "80");
}

// The slider has the last word on a stored value: 120 is cut to 90, 12 is raised to 50 and 66.6 is
// rounded to 67. The row takes over the result, so value and display cannot drift apart.
TEST_F(SliderMenuTest, AStoredValueTheSliderCannotShowIsTakenAsShown) {
    struct Row {
        const char* stored;
        float shown;
    };
    for (Row r : {Row{"120", 90}, Row{"12", 50}, Row{"66.6", 67}}) {
        fps::Preferences::Current().SetString(kx_RuntimeSettingsProfile::SettingKey("FOV"),
                                              r.stored);
        fov->Revert();
        EXPECT_EQ(fov->slider->Value(), r.shown) << r.stored;
        EXPECT_EQ(fov->currentValue, r.shown) << r.stored;
        // What the menu would store is what the slider shows.
        EXPECT_EQ(profile().settingValues[10].Name, "FOV");
        // The label can serve as the expected text because this slider's format is the bare
        // number.
        EXPECT_EQ(profile().settingValues[10].Value, Label(fov)) << r.stored;
    }
}

// An integer setting is refused, not converted, and the 65 loaded earlier stays. The same holds
// for not-a-number, which compares false with any limit, so a range check alone might let it
// through.
TEST_F(SliderMenuTest, ASliderForASettingThatIsNoFloatWarnsAndKeepsItsValue) {
    fps::LogCapture log;
    fov->SettingKeyName = "Quality";
    fov->Revert();
    EXPECT_TRUE(log.Contains("Setting Quality is a invalid type"));
    EXPECT_EQ(fov->currentValue, 65);
    fov->UpdateValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(fov->currentValue, 65);
    EXPECT_EQ(fov->slider->Value(), 65);
}

// The value is multiplied first and formatted second: 3 x 0.5 is shown by "{0:.1f}" as "1.5". A
// plain "{0}" prints as many decimals as the number needs, so 65 has none and 0.25 has two.
struct LabelCase {
    const char* format;
    float multiplier;
    float value;
    const char* shown;
};

// The row has no menu, slider or stored setting around it, so nothing limits or rounds the value
// before it reaches the label.
TEST(SettingsSliderLabel, FillsTheFormatWithTheValueTimesTheMultiplier) {
    fps::test::TestWorld tw;
    auto* s = tw.world().CreateObject("Row").AddComponent<kx_SingleSettingsSlider>();
    s->valueText.Reset(tw.world().CreateObject("Label").AddComponent<fps::Text>());
    for (LabelCase c :
         {LabelCase{"{0}", 1, 65, "65"}, LabelCase{"{0}", 1, 0.25f, "0.25"},
          LabelCase{"{0}", 1, 72.5f, "72.5"}, LabelCase{"{0:.0f}%", 100, 0.7f, "70%"},
          LabelCase{"FOV {0}°", 1, 90, "FOV 90°"}, LabelCase{"{0:.1f}", 0.5f, 3, "1.5"}}) {
        s->valueFormat = c.format;
        s->displayMultiplier = c.multiplier;
        s->UpdateValue(c.value);  // no setting named: labels only
        EXPECT_EQ(s->valueText->GetText(), c.shown) << c.format;
    }
}

// Each format fails in its own way: "{1}" asks for a second value where there is one, "{" and "}"
// are unbalanced, and "{0:d}" wants an integer but gets a float. Refusing them at load names the
// field, instead of failing later when a label is filled.
TEST(SettingsSliderContent, AFormatThatCannotTakeTheValueIsALoadError) {
    // This test has no fixture to register the types, and the component has to be known by name
    // before its fields can be loaded.
    RegisterFpskitTypes();
    for (const char* fields : {R"({"valueFormat": "{1}"})", R"({"valueFormat": "{"})",
                               R"({"valueFormat": "{0:d}"})", R"({"valueFormat": "}"})"})
        fps::test::ExpectRefusedAtTheField(
            {"kx_SingleSettingsSlider", fields, "valueFormat", "the format must take the value"});
}

}  // namespace
