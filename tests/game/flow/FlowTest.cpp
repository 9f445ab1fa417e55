/*
 * Runs the menu, loading, pause, result and settings components inside whole worlds built from
 * JSON scene text, calling the operations a button would call and checking scenes, stored values,
 * labels and the log. Most tests go through one helper that writes a build list and three scenes
 * to a temporary content folder, and a test may overwrite a scene or store preferences before
 * loading it. Scene changes and ad results arrive while frames are stepped, so checks on them
 * follow a step. The current preferences, the time scale and the audio volume are reached through
 * static calls and carry values from one scene to the next.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Clock.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/combat/PlayerHeartManager.h"
#include "game/core/StoredKeys.h"
#include "game/flow/LevelOutcome.h"
#include "game/flow/LoadingScene.h"
#include "game/flow/MainMenu.h"
#include "game/flow/MissionResult.h"
#include "game/flow/PauseManager.h"
#include "game/flow/ResultCounter.h"
#include "game/flow/UISettings.h"
#include "game/localization/I18n.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

using fps::Preferences;

// Settings for the simulated ads: a fill of 0 stands for no video to show and 1 for one being
// available. The load and show times are a few milliseconds, so a test that waits for an ad ends
// quickly.
fps::SimulatedAdSettings Ads(float fill, bool watch = true, bool failShow = false) {
    fps::SimulatedAdSettings s;
    s.fillRate = fill;
    s.watchRewarded = watch;
    s.failShow = failShow;
    s.loadSeconds = 0.001;
    s.showSeconds = 0.002;
    return s;
}

// Slot 0 names a scene of the build list. Slot 1 does not, yet the menu loads with it and shows
// the notice when it is picked, so that text works as a marker and not as a scene name. Its
// spelling has to stay as it is here, because a later test searches for this exact text to replace
// the first slot.
const char* kMenu = R"({"objects": [
  {"name": "Analytics", "components": [{"type": "AnalyticsManager"}]},
  {"name": "Settings", "id": "settings", "active": false},
  {"name": "Modes", "id": "chooser", "active": false},
  {"name": "Story", "id": "mode0", "active": false},
  {"name": "Arena", "id": "mode1", "active": false},
  {"name": "Extra", "id": "mode2", "active": false},
  {"name": "Soon", "id": "soon", "active": false},
  {"name": "Balance", "id": "balance", "components": [{"type": "Text"}]},
  {"name": "Menu", "components": [{"type": "MainMenu", "fields": {
      "menuSettings": "settings", "menuChoesMode": "chooser",
      "modes": ["mode0", "mode1", "mode2"], "levelComingSoon": "soon",
      "nameStoryModeScene": ["Level", "Comming Soon"], "textAmountDollars": "balance"}}]}
]})";

const char* kLoading = R"({"objects": [
  {"name": "Bar", "id": "bar", "components": [{"type": "Image", "fields": {"type": 1}}]},
  {"name": "Loader", "components": [{"type": "LoadingScene", "fields": {
      "progressLine": "bar", "loadingTime": 5}}]}
]})";

// The shared setup for nearly all the tests: a fixture whose content folder already holds the
// build list and the menu, loading and level scenes.
class Flow {
public:
    // Files are written but no scene is loaded, which leaves a test free to store preferences or
    // replace a scene file first. Without an argument no ad fills, so claims and restarts go ahead
    // without a video.
    explicit Flow(fps::SimulatedAdSettings ads = Ads(0)) : f(ads) {
        f.Write("build.json", R"({"scenes": ["MainMenu", "Loading", "Level"]})");
        f.Write("scenes/MainMenu.json", kMenu);
        f.Write("scenes/Loading.json", kLoading);
        f.Write("scenes/Level.json", flowtest::kResultLevel);
    }
    fps::World& w() { return f.world(); }
    // The component belongs to the scene that is loaded now. After another load it has to be
    // looked up again, as the tests that load a scene twice do.
    template <class T>
    T* Find() {
        return w().FindObjectOfType<T>(true);
    }
    // A failed assertion here only leaves this helper and not the calling test, which then goes on
    // without the level and reports further failures of its own.
    void OpenLevel() {
        ASSERT_TRUE(w().LoadScene("Level"));
        f.StepSettled(3);
    }
    // Gives "?" when the object or its text component is not found. No test expects that text, so
    // a wrong name shows up as a failed comparison and not as a crash.
    std::string Text(const char* name) {
        fps::SceneObject* o = w().Find(name);
        return o && o->GetComponent<fps::Text>() ? o->GetComponent<fps::Text>()->GetText() : "?";
    }
    flowtest::FlowFixture f;
};

// No mode was picked before, neither in this run nor in the store, so going back to story mode has
// to fall back to the first panel.
TEST(MainMenu, AFreshInstallShowsNoDollarsAndOpensModePanelZero) {
    Flow s;
    ASSERT_TRUE(s.w().LoadScene("MainMenu"));
    s.w().Step();
    EXPECT_EQ(s.Text("Balance"), "0");
    auto* menu = s.Find<MainMenu>();
    menu->BackToStoryMode();
    EXPECT_TRUE(menu->modes[0]->ActiveSelf());
}

TEST(MainMenu, PickingSlotZeroSendsTheEventEndingInOneAndLoadsTheLevel) {
    Flow s;
    ASSERT_TRUE(s.w().LoadScene("MainMenu"));
    s.w().Step();
    // Drops the lines written while the menu loaded, so the search below sees only what picking
    // the level logs.
    s.f.log().Clear();
    s.Find<MainMenu>()->LoadLevel(0);
    // The event goes straight to the SDK: no log line of its own.
    EXPECT_FALSE(s.f.log().Contains("AnalyticsManager LogEvent"));
    EXPECT_EQ(Preferences::Current().GetString(PrefsKeys::NameLoadingScene), "Level");
    // The menu does not open the level itself: it stores the level's name and asks for the loading
    // scene, which becomes active during this step.
    s.w().Step();
    EXPECT_EQ(s.w().ActiveSceneName(), "Loading");
}

TEST(MainMenu, AComingSoonSlotShowsItsNoticeAndStaysInTheMenu) {
    Flow s;
    ASSERT_TRUE(s.w().LoadScene("MainMenu"));
    s.w().Step();
    auto* menu = s.Find<MainMenu>();
    // Opens a level list first, so that there is a panel for the notice to replace and a last mode
    // to return to afterwards.
    menu->LoadMode(0);
    ASSERT_TRUE(menu->modes[0]->ActiveSelf());
    menu->LoadLevel(1);
    // Gives a scene change the frame it would need. Without the step, the check on the scene name
    // would pass even if a change had been asked for.
    s.w().Step();
    EXPECT_EQ(s.w().ActiveSceneName(), "MainMenu");
    EXPECT_TRUE(menu->levelComingSoon->ActiveSelf());
    // The notice replaces the level list rather than covering it.
    EXPECT_FALSE(menu->modes[0]->ActiveSelf());
    EXPECT_EQ(Preferences::Current().GetString(PrefsKeys::NameLoadingScene), "");
    menu->BackToStoryMode();
    EXPECT_FALSE(menu->levelComingSoon->ActiveSelf());
    EXPECT_TRUE(menu->modes[0]->ActiveSelf());
}

// Mode 2 is used because a menu that had forgotten its last mode would open panel 0, and the test
// could not tell the two apart.
TEST(MainMenu, BackToStoryModeReopensTheLastModeAfterARestart) {
    {
        Flow s;
        ASSERT_TRUE(s.w().LoadScene("MainMenu"));
        s.w().Step();
        s.Find<MainMenu>()->LoadMode(2);
        // The choice must be on disk before the path is set again, since the second menu has to
        // learn it from the file.
        Preferences::Current().Save();
        // A new run reads the same file.
        Preferences::SetCurrentPath(s.f.prefsPath());
        ASSERT_TRUE(s.w().LoadScene("MainMenu"));
        s.w().Step();
        auto* menu = s.Find<MainMenu>();
        // Slot 1 only shows the notice, so the menu stays loaded and going back has something to
        // close.
        menu->LoadLevel(1);
        menu->BackToStoryMode();
        EXPECT_TRUE(menu->modes[2]->ActiveSelf());
        EXPECT_FALSE(menu->modes[0]->ActiveSelf());
    }
}

// The panels are independent of each other: all three are open at once here. Going back to the
// mode choice closes the mode's panel, and going back to the main menu closes the settings and the
// chooser.
TEST(MainMenu, PanelsOpenAndClose) {
    Flow s;
    ASSERT_TRUE(s.w().LoadScene("MainMenu"));
    s.w().Step();
    auto* menu = s.Find<MainMenu>();
    menu->ClickToSetiings();
    menu->ClickToPlay();
    menu->LoadMode(1);
    EXPECT_TRUE(menu->menuSettings->ActiveSelf());
    EXPECT_TRUE(menu->menuChoesMode->ActiveSelf());
    EXPECT_TRUE(menu->modes[1]->ActiveSelf());
    menu->BackToChoseMode();
    EXPECT_FALSE(menu->modes[1]->ActiveSelf());
    menu->BackToMainMenu();
    EXPECT_FALSE(menu->menuSettings->ActiveSelf());
    EXPECT_FALSE(menu->menuChoesMode->ActiveSelf());
}

TEST(MainMenu, ASlotNamingASceneOutsideTheBuildListIsALoadError) {
    Flow s;
    std::string bad = kMenu;
    // The search text includes the second slot to pin down the right place, but only 7 characters
    // are replaced: the five letters of the first name and its two quotes.
    bad.replace(bad.find("\"Level\", \"Comming Soon\""), 7, "\"Levle\"");
    s.f.Write("scenes/MainMenu.json", bad);
    s.w().LoadScene("MainMenu");
    EXPECT_NE(s.w().ActiveSceneName(), "MainMenu");
    bool named = false;
    // A single log line has to name the file, the field and the bad value together; three separate
    // lines with one part each would not count.
    for (const auto& l : s.f.log().Texts())
        named |= l.find("MainMenu.json") != std::string::npos &&
                 l.find("nameStoryModeScene") != std::string::npos &&
                 l.find("Levle") != std::string::npos;
    EXPECT_TRUE(named);
}

// One broken stored total: the suffix of the test's name, which must be letters and digits only,
// and the full text of the preferences file.
struct BadTotal {
    const char* name;
    const char* prefs;
};

class StoredTotalsBadInput : public ::testing::TestWithParam<BadTotal> {};

// The file is written by hand and closed before the path is set again, because closing flushes the
// text and setting the path is what makes the preferences read it.
TEST_P(StoredTotalsBadInput, ReadsAsZeroWithAWarning) {
    Flow s;
    {
        std::FILE* out = std::fopen(s.f.prefsPath().c_str(), "w");
        std::fputs(GetParam().prefs, out);
        std::fclose(out);
    }
    Preferences::SetCurrentPath(s.f.prefsPath());
    ASSERT_TRUE(s.w().LoadScene("MainMenu"));
    s.w().Step();
    EXPECT_EQ(s.Text("Balance"), "0");
    // The key in quotes must appear in the log, so the bad value is reported by name and not
    // silently turned into 0.
    EXPECT_TRUE(s.f.log().Contains("\"AmountDollars\""));
}

// A number below zero, a text and a number with a fraction: three ways in which a stored total is
// not a usable whole amount.
INSTANTIATE_TEST_SUITE_P(
    Flow, StoredTotalsBadInput,
    ::testing::Values(
        BadTotal{"Negative", R"({"format": 1, "values": {"AmountDollars": {"int": -40}}})"},
        BadTotal{"Text", R"({"format": 1, "values": {"AmountDollars": {"string": "lots"}}})"},
        BadTotal{"Fraction", R"({"format": 1, "values": {"AmountDollars": {"float": 2.5}}})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadingScene, TheBarStartsAtThreeFifthsStaysBelowFullThenTheLevelAppears) {
    Flow s;
    Preferences::Current().SetString(PrefsKeys::NameLoadingScene, "Level");
    // Starts from stopped time, as a pause menu would leave it, to show that the loading scene
    // sets the scale back to 1.
    fps::Time::SetTimeScale(0);
    ASSERT_TRUE(s.w().LoadScene("Loading"));
    fps::Image* bar = s.w().Find("Bar")->GetComponent<fps::Image>();
    s.w().Step();
    EXPECT_EQ(fps::Time::TimeScale(), 1);
    EXPECT_FLOAT_EQ(bar->FillAmount(), 0.6f);
    float last = 0;
    int frames = 0;
    // The bar goes away with its scene, so it is read only while that scene is still active and
    // before each step. The last value read is therefore the fill one frame before the level
    // appeared. The limit of 400 frames turns a stuck bar into a failure instead of an endless
    // loop.
    while (s.w().ActiveSceneName() == "Loading" && frames < 400) {
        last = bar->FillAmount();
        s.w().Step();
        ++frames;
    }
    EXPECT_EQ(s.w().ActiveSceneName(), "Level");
    EXPECT_LT(last, 1.0f);
    // At 120 frames for the remaining 0.4 the bar gains about 0.0033 a frame, so its last value
    // should be near 0.997, under 1 but well over this bound.
    EXPECT_GT(last, 0.98f);
    EXPECT_NEAR(frames / 60.0, 2.0, 0.1);  // about 2 s at 60 frames a second
}

// This name is not in the build list, so the load is refused at once and three frames are enough,
// unlike a listed level with a broken file, whose error comes later.
TEST(LoadingScene, AnUnknownLevelGoesBackToTheMenuInsteadOfWaitingForEver) {
    Flow s;
    Preferences::Current().SetString(PrefsKeys::NameLoadingScene, "Nowhere");
    ASSERT_TRUE(s.w().LoadScene("Loading"));
    s.w().StepFrames(3);
    EXPECT_EQ(s.w().ActiveSceneName(), "MainMenu");
}

// A level in the build list whose file is missing, is not JSON, or names
// something the engine does not know: the engine reports it a frame or more
// after the load began, while the bar fills; the menu comes back with the
// engine's error in the log instead of the bar waiting for ever.
struct BrokenLevel {
    const char* name;
    const char* file;  // null: no file at all
    // Text the log has to contain: the file's name when it cannot be read or parsed, or the
    // unknown component's type.
    const char* error;
};
class LoadingSceneBrokenLevel : public ::testing::TestWithParam<BrokenLevel> {};

TEST_P(LoadingSceneBrokenLevel, GoesBackToTheMenuWithTheError) {
    Flow s;
    // The setup has already written a good level, so the case without a file has to delete it.
    if (GetParam().file)
        s.f.Write("scenes/Level.json", GetParam().file);
    else
        std::filesystem::remove(s.f.tw->contentRoot() + "/scenes/Level.json");
    Preferences::Current().SetString(PrefsKeys::NameLoadingScene, "Level");
    fps::LogCapture& log = s.f.log();
    ASSERT_TRUE(s.w().LoadScene("Loading"));
    int frames = 0;
    while (s.w().ActiveSceneName() == "Loading" && frames < 600) {
        s.w().Step();
        ++frames;
    }
    EXPECT_EQ(s.w().ActiveSceneName(), "MainMenu");
    // Two messages are needed: the engine's own reason here, and below it the loading scene's line
    // saying which level it gave up on. On failure the whole log is printed.
    EXPECT_TRUE(log.Contains(GetParam().error)) << ::testing::PrintToString(log.Texts());
    EXPECT_TRUE(log.Contains("LoadingScene: cannot load \"Level\""))
        << ::testing::PrintToString(log.Texts());
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadingSceneBrokenLevel,
    ::testing::Values(
        BrokenLevel{"Missing", nullptr, "Level.json"},
        BrokenLevel{"NotJson", "{\"objects\": [", "Level.json"},
        BrokenLevel{"UnknownType",
                    R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "Nope"}),
    [](const auto& info) { return std::string(info.param.name); });

// Frames still read the keys while the time scale is 0, which is what lets the second press end
// the pause. The controls for touch are hidden for as long as the pause menu is open.
TEST(PauseManager, KeyPPausesAndASecondPResumesAtTimeScaleOne) {
    Flow s;
    s.OpenLevel();
    auto* pause = s.Find<PauseManager>();
    auto& keys = fps::Input::Current()->Scripted();
    keys.PressKey(fps::KeyCode::P);
    s.w().Step();
    keys.ReleaseKey(fps::KeyCode::P);
    EXPECT_TRUE(pause->openMenuPause);
    EXPECT_EQ(fps::Time::TimeScale(), 0);
    EXPECT_TRUE(pause->menuPause->ActiveSelf());
    EXPECT_FALSE(pause->mobileControles->ActiveSelf());
    // One frame passes with the key up, so the next press counts as a new one and not as the first
    // still held.
    s.w().Step();
    keys.PressKey(fps::KeyCode::P);
    s.w().Step();
    EXPECT_FALSE(pause->openMenuPause);
    EXPECT_EQ(fps::Time::TimeScale(), 1);
    EXPECT_TRUE(pause->mobileControles->ActiveSelf());
}

TEST(PauseManager, GoingHomeFromThePauseMenuLeavesTheMenuRunning) {
    Flow s(Ads(1));
    s.OpenLevel();
    auto* pause = s.Find<PauseManager>();
    pause->OpenMenuPause();
    pause->OnSettings();
    EXPECT_TRUE(pause->settingsMenu->ActiveSelf());
    pause->BackToMenuPause();
    EXPECT_FALSE(pause->settingsMenu->ActiveSelf());
    pause->OnHome();
    // With an ad available the menu may come several frames after the call, so the test steps
    // until it is there. The scale must then be 1, or the menu would inherit the pause.
    EXPECT_TRUE(s.f.StepUntil([&] { return s.w().ActiveSceneName() == "MainMenu"; }));
    EXPECT_TRUE(s.f.log().Contains("OnHome callback"));
    EXPECT_EQ(fps::Time::TimeScale(), 1);
}

TEST(PauseManager, TheSettingsPanelTakesThePauseMenusPlaceAndCloseHidesBoth) {
    Flow s;
    s.OpenLevel();
    auto* pause = s.Find<PauseManager>();
    pause->OpenMenuPause();
    pause->OnSettings();
    EXPECT_FALSE(pause->menuPause->ActiveSelf());
    EXPECT_TRUE(pause->settingsMenu->ActiveSelf());
    pause->BackToMenuPause();
    EXPECT_TRUE(pause->menuPause->ActiveSelf());
    EXPECT_FALSE(pause->settingsMenu->ActiveSelf());
    // Closes from the settings panel, when the pause menu is already hidden: closing must also
    // hide the panel in front and start time again.
    pause->OnSettings();
    pause->CloseMenuPause();
    EXPECT_FALSE(pause->menuPause->ActiveSelf());
    EXPECT_FALSE(pause->settingsMenu->ActiveSelf());
    EXPECT_EQ(fps::Time::TimeScale(), 1);
}

// Once the result screen is up (won or lost) the level cannot be paused:
// neither P nor the button's operation opens the menu, and the button goes.
class PauseOnResults : public ::testing::TestWithParam<bool> {};

TEST_P(PauseOnResults, ThePauseButtonGoesAndPDoesNothing) {
    Flow s;
    // The outcome object has no events wired to the pause button, so the button must disappear
    // through the components themselves and not through the scene's own settings.
    s.f.Write("scenes/Level.json", R"({"objects": [
  {"name": "PausePanel", "id": "pausePanel", "active": false},
  {"name": "PauseButton", "id": "pauseButton"},
  {"name": "Pause", "components": [{"type": "PauseManager", "fields": {
      "menuPause": "pausePanel", "pauseButton": "pauseButton"}}]},
  {"name": "Outcome", "components": [{"type": "LevelOutcome"}]}
]})");
    s.OpenLevel();
    auto* pause = s.Find<PauseManager>();
    auto* outcome = s.Find<LevelOutcome>();
    ASSERT_NE(outcome, nullptr);
    EXPECT_TRUE(pause->pauseButton->ActiveSelf());
    if (GetParam())
        outcome->ShowResults();
    else
        outcome->ShowFailed();
    // The frame after the outcome is when the button's state is checked, and the key press comes
    // only after that.
    s.w().Step();
    EXPECT_FALSE(pause->pauseButton->ActiveSelf());
    auto& keys = fps::Input::Current()->Scripted();
    keys.PressKey(fps::KeyCode::P);
    s.w().Step();
    keys.ReleaseKey(fps::KeyCode::P);
    // The second way in: calling the operation directly must be refused just as the key is, with
    // time still running.
    pause->OpenMenuPause();
    EXPECT_FALSE(pause->openMenuPause);
    EXPECT_FALSE(pause->menuPause->ActiveSelf());
    EXPECT_EQ(fps::Time::TimeScale(), 1);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, PauseOnResults, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Won" : "Lost"; });

// A kill pays 20 dollars, and each full group of three adds 10 experience. Seven kills give 7 x 20
// = 140 dollars and two full groups, so 20 experience; two kills complete no group and give none.
// Each row gets a new world so that its count starts at zero.
TEST(ResultCounter, KillsPayTwentyDollarsAndEveryThirdTenExperience) {
    struct Row {
        int kills;
        const char* dollars;
        const char* exp;
    };
    for (Row r : {Row{2, "+40", "+0"}, Row{3, "+60", "+10"}, Row{7, "+140", "+20"}}) {
        Flow s;
        s.OpenLevel();
        auto* counter = s.Find<ResultCounter>();
        for (int i = 0; i < r.kills; ++i)
            counter->CounterDollars();
        EXPECT_EQ(s.Text("Dollars"), r.dollars) << r.kills;
        EXPECT_EQ(s.Text("Exp"), r.exp) << r.kills;
    }
}

// One claim: how the ad behaves, which button is pressed, and the stored totals expected
// afterwards, which include what was there before.
struct ClaimCase {
    const char* name;
    fps::SimulatedAdSettings ads;
    bool doubled;
    int dollars;
    int exp;
};

class Claim : public ::testing::TestWithParam<ClaimCase> {};

// Three kills earn 60 dollars and 10 experience. A plain claim gives 100 + 60 = 160 and 5 + 10 =
// 15; a doubled one gives 100 + 120 = 220 and 5 + 20 = 25.
TEST_P(Claim, ThreeKillsOnStoredTotalsOfAHundredAndFive) {
    const ClaimCase& c = GetParam();
    Flow s(c.ads);
    Preferences::Current().SetInt(PrefsKeys::AmountDollars, 100);
    Preferences::Current().SetInt(PrefsKeys::AmountEXP, 5);
    s.OpenLevel();
    auto* counter = s.Find<ResultCounter>();
    for (int i = 0; i < 3; ++i)
        counter->CounterDollars();
    if (c.doubled)
        counter->ClickToClaimX2();
    else
        counter->ClickToClaim();
    EXPECT_TRUE(s.f.StepUntil([&] { return s.w().ActiveSceneName() == "MainMenu"; }));
    // The menu needs a frame of its own to put the new total into its balance label.
    s.f.StepSettled(1);
    EXPECT_EQ(Preferences::Current().GetInt(PrefsKeys::AmountDollars), c.dollars);
    EXPECT_EQ(Preferences::Current().GetInt(PrefsKeys::AmountEXP), c.exp);
    EXPECT_EQ(s.Text("Balance"), std::to_string(c.dollars));
    // Written to disk at once.
    Preferences reread;
    // A separate object reads the file itself, so a total kept only in memory would fail here.
    reread.Open(s.f.prefsPath());
    EXPECT_EQ(reread.GetInt(PrefsKeys::AmountDollars), c.dollars);
}

INSTANTIATE_TEST_SUITE_P(
    Flow, Claim,
    ::testing::Values(ClaimCase{"DoubledWatched", Ads(1, true), true, 220, 25},
                      // Skipped, failed or missing videos grant the plain amounts.
                      ClaimCase{"DoubledSkipped", Ads(1, false), true, 160, 15},
                      ClaimCase{"DoubledShowFailed", Ads(1, true, true), true, 160, 15},
                      ClaimCase{"DoubledNoFill", Ads(0), true, 160, 15},
                      ClaimCase{"PlainWithAd", Ads(1), false, 160, 15},
                      ClaimCase{"PlainNoFill", Ads(0), false, 160, 15}),
    [](const auto& info) { return std::string(info.param.name); });

// All five presses come before a frame is stepped. One kill is worth 20, so only the first claim
// may count: 100 + 20 = 120, where a second plain claim would make it 140. Reaching the menu also
// shows that neither restart took over.
TEST(ResultCounter, SecondPressesWhileAnAdIsOpeningAreIgnored) {
    Flow s(Ads(1));
    Preferences::Current().SetInt(PrefsKeys::AmountDollars, 100);
    s.OpenLevel();
    auto* counter = s.Find<ResultCounter>();
    counter->CounterDollars();
    counter->ClickToClaim();
    counter->ClickToClaim();
    counter->ClickToClaimX2();
    counter->ClickToRestart();
    s.Find<MissionResult>()->ClickToRestart();
    EXPECT_TRUE(s.f.StepUntil([&] { return s.w().ActiveSceneName() == "MainMenu"; }));
    EXPECT_EQ(Preferences::Current().GetInt(PrefsKeys::AmountDollars), 120);
}

// Both restarts reload the level through the loading scene. Only the counter's banks the 20
// dollars of the kill first, giving 120 against an unchanged 100.
TEST(ResultCounter, RestartingAddsTheEarningsFirstAndMissionResultDoesNot) {
    for (bool fromCounter : {true, false}) {
        Flow s;
        Preferences::Current().SetInt(PrefsKeys::AmountDollars, 100);
        s.OpenLevel();
        auto* counter = s.Find<ResultCounter>();
        counter->CounterDollars();
        if (fromCounter)
            counter->ClickToRestart();
        else
            s.Find<MissionResult>()->ClickToRestart();
        s.w().Step();
        EXPECT_EQ(s.w().ActiveSceneName(), "Loading");
        EXPECT_EQ(Preferences::Current().GetString(PrefsKeys::NameLoadingScene), "Level");
        EXPECT_EQ(Preferences::Current().GetInt(PrefsKeys::AmountDollars), fromCounter ? 120 : 100);
    }
}

class SettingsPanel : public ::testing::Test {
protected:
    // Replaces the level with a bare settings panel, and writes the two sprites it names before
    // the load that needs them. If the load fails, the test body is not run.
    void SetUp() override {
        const char* panel = R"({"objects": [
          {"name": "Vibration", "id": "vib", "components": [{"type": "Image"}, {"type": "Button"}]},
          {"name": "Auto", "id": "auto", "components": [{"type": "Image"}, {"type": "Button"}]},
          {"name": "Sound", "id": "snd", "components": [{"type": "Image"}, {"type": "Button"}]},
          {"name": "Panel", "components": [{"type": "UISettings", "fields": {
              "vibrationButton": "vib", "autoShootingButton": "auto", "soundsButton": "snd",
              "imageButtonOn": "sprites/OnScreen", "imageButtonOff": "sprites/OffScreen"}}]}]})";
        s.f.Write("scenes/Level.json", panel);
        s.f.Write("assets/sprites/OnScreen.json",
                  R"({"type": "Sprite", "fields": {"texture": "on.png"}})");
        s.f.Write("assets/sprites/OffScreen.json",
                  R"({"type": "Sprite", "fields": {"texture": "off.png"}})");
        ASSERT_TRUE(s.w().LoadScene("Level"));
        s.w().Step();
        ui = s.Find<UISettings>();
    }
    // Tells the on and off looks apart by the texture's name. The object must exist and carry an
    // image; an image without a sprite gives an empty text.
    std::string Picture(const char* name) {
        fps::Sprite* sp = s.w().Find(name)->GetComponent<fps::Image>()->GetSprite();
        return sp ? sp->Texture() : "";
    }
    Flow s;
    // Points into the scene loaded during setup and must not be used once a test has loaded
    // another.
    UISettings* ui = nullptr;
};

TEST_F(SettingsPanel, TwoClicksRestoreEachToggleAndStoreOne) {
    struct Row {
        void (*click)(UISettings&);
        const char* key;
        const char* object;
    };
    const Row rows[] = {
        {[](UISettings& u) { u.ClickToVibration(); }, PrefsKeys::Vibration, "Vibration"},
        {[](UISettings& u) { u.ClickAutoShooting(); }, PrefsKeys::AutoShooting, "Auto"},
        {[](UISettings& u) { u.ClickToSounds(); }, PrefsKeys::Sounds, "Sound"}};
    for (const Row& r : rows) {
        r.click(*ui);
        // The default of -1 tells a key that was never written from a stored 0. The toggles start
        // on, so the first click stores 0 and the second 1.
        EXPECT_EQ(Preferences::Current().GetInt(r.key, -1), 0) << r.key;
        EXPECT_EQ(Picture(r.object), "off.png");
        r.click(*ui);
        EXPECT_EQ(Preferences::Current().GetInt(r.key, -1), 1) << r.key;
        EXPECT_EQ(Picture(r.object), "on.png");
    }
    EXPECT_EQ(fps::Audio::Volume(), 1);
}

// Two looks for two states: the panel shows its buttons as on from the start,
// and each state label reads the table's On or Off.
TEST(SettingsPanelLabels, EachToggleShowsItsStateInPictureAndWordsFromTheStart) {
    // The language table is reached through static calls, so it is reset here and again at the end
    // to keep this test's words apart from those of other tests.
    I18n::Reset();
    Flow s;
    s.f.Write("resources/Locales/en.json", R"({"settings.on": "On", "settings.off": "Off"})");
    s.f.Write("assets/sprites/OnScreen.json",
              R"({"type": "Sprite", "fields": {"texture": "on.png"}})");
    s.f.Write("assets/sprites/OffScreen.json",
              R"({"type": "Sprite", "fields": {"texture": "off.png"}})");
    std::string objects;
    // Every label starts with the key for off, so reading "On" before any click proves that the
    // panel set it. The labels share one name and differ only in their ids. Each entry ends in a
    // comma because the panel object is appended after the last one.
    for (const char* n : {"vib", "auto", "snd"})
        objects += std::string(R"({"name": ")") + n + R"(", "id": ")" + n +
                   R"(", "components": [{"type": "Image"}, {"type": "Button"}], "children": [
            {"name": "State", "id": ")" +
                   n + R"(State", "components": [{"type": "Text"},
                {"type": "LocalizedText", "fields": {"key": "settings.off"}}]}]},)";
    s.f.Write("scenes/Level.json", R"({"objects": [)" + objects + R"(
          {"name": "Panel", "components": [{"type": "UISettings", "fields": {
              "vibrationButton": "vib", "autoShootingButton": "auto", "soundsButton": "snd",
              "vibrationState": "vibState", "autoShootingState": "autoState",
              "soundsState": "sndState",
              "imageButtonOn": "sprites/OnScreen", "imageButtonOff": "sprites/OffScreen"}}]}]})");
    ASSERT_TRUE(s.w().LoadScene("Level"));
    s.w().Step();
    auto* ui = s.Find<UISettings>();
    ASSERT_NE(ui, nullptr);
    auto picture = [&](const char* name) {
        fps::Sprite* sp = s.w().Find(name)->GetComponent<fps::Image>()->GetSprite();
        return sp ? sp->Texture() : std::string();
    };
    // Searches below the given button, since looking for the label by name in the whole scene
    // could not tell the three apart.
    auto state = [&](const char* name) {
        return s.w()
            .Find(name)
            ->GetTransform()
            .Find("State")
            ->Owner()
            .GetComponent<fps::Text>()
            ->GetText();
    };
    const struct {
        void (*click)(UISettings&);
        const char* object;
    } rows[] = {{[](UISettings& u) { u.ClickToVibration(); }, "vib"},
                {[](UISettings& u) { u.ClickAutoShooting(); }, "auto"},
                {[](UISettings& u) { u.ClickToSounds(); }, "snd"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.object);
        // Checked before the first click: picture and words must already agree when the panel
        // appears.
        EXPECT_EQ(picture(r.object), "on.png");
        EXPECT_EQ(state(r.object), "On");
        r.click(*ui);
        EXPECT_EQ(picture(r.object), "off.png");
        EXPECT_EQ(state(r.object), "Off");
        r.click(*ui);
        EXPECT_EQ(state(r.object), "On");
    }
    I18n::Reset();
}

TEST_F(SettingsPanel, SoundOffMutesAndALaterPanelStartsOnAndMutesAgain) {
    ui->ClickToSounds();
    EXPECT_EQ(fps::Audio::Volume(), 0);
    EXPECT_EQ(Preferences::Current().GetInt(PrefsKeys::Sounds, -1), 0);
    ASSERT_TRUE(s.w().LoadScene("Level"));  // another scene, same run
    s.w().Step();
    // The first panel went with its scene, so the new one is looked up. Its flag starts at 1
    // although 0 was stored, while the volume stays at 0; the next click therefore takes the flag
    // from 1 to 0 and the sound remains off.
    auto* later = s.Find<UISettings>();
    EXPECT_EQ(later->sounds, 1);
    EXPECT_EQ(fps::Audio::Volume(), 0);
    later->ClickToSounds();
    EXPECT_EQ(later->sounds, 0);
    EXPECT_EQ(fps::Audio::Volume(), 0);
}

}  // namespace

namespace {

// The outcome reaches its screens only through the events in the scene, each of which switches an
// inactive object on. The build list here has no loading scene, as nothing is restarted.
TEST(LevelOutcome, ThePlayersDeathOpensTheFailedScreenOnceAndNeverTheResults) {
    flowtest::FlowFixture f;
    f.Write("build.json", R"({"scenes": ["MainMenu", "Level"]})");
    f.Write("scenes/MainMenu.json", R"({"objects": []})");
    f.Write("scenes/Level.json", R"({"objects": [
      {"name": "Hero", "components": [{"type": "PlayerHeartManager", "fields": {
          "health": 100, "maxHealth": 100}}]},
      {"name": "Won", "id": "won", "active": false},
      {"name": "Failed", "id": "failed", "active": false},
      {"name": "Outcome", "components": [{"type": "LevelOutcome", "fields": {
          "onWon": [{"target": "won", "operation": "SetActive", "argument": true}],
          "onLost": [{"target": "failed", "operation": "SetActive", "argument": true}]}}]}]})");
    ASSERT_TRUE(f.world().LoadScene("Level"));
    f.world().Step();
    auto* outcome = f.world().FindObjectOfType<LevelOutcome>();
    auto* hero = f.world().FindObjectOfType<PlayerHeartManager>();
    ASSERT_NE(outcome, nullptr);
    ASSERT_NE(hero, nullptr);
    EXPECT_FALSE(outcome->Raised());
    // The damage is five times the hero's health, so one hit is enough; the outcome is read after
    // the next frame.
    hero->TakeDamage(500.0f);
    f.world().Step();
    EXPECT_TRUE(outcome->Lost());
    // Finding an object by name passes over inactive ones, so a result here means the failed
    // screen is showing, and the null for the other screen below means it stayed hidden.
    EXPECT_TRUE(f.world().Find("Failed") != nullptr);
    outcome->ShowResults();  // a late win changes nothing
    EXPECT_EQ(f.world().Find("Won"), nullptr);
}

}  // namespace
