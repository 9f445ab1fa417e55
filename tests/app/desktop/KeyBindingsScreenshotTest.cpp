// The controls screen as a player meets it in the window: opened from the
// pause menu's settings, an action rebound by a key pressed through SDL, the
// clash marked, Escape cancelling, Apply storing the key map for the next run.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/desktop/DesktopGame.h"
#include "app/desktop/Screenshot.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "fpskit/input/kx_InputData.h"
#include "fpskit/input/kx_KeyBindingPanel.h"
#include "fpskit/input/kx_KeyBindingRow.h"
#include "game/flow/MainMenu.h"
#include "game/flow/PauseManager.h"
#include "game/localization/Localizator.h"
#include "tests/app/desktop/DesktopGameTest.h"

namespace {

// Scene path of the pause menu's copy of the screen. The main menu has a copy under its own
// settings panel, which is why KeyText takes the panel path as a parameter.
constexpr const char* kPanel = "PauseMenu/SettingsPanel/KeyBindings";

// Runs each test once per language code given at the end of the file. Expected labels come from
// that language's table, so a new check on text should go through Table rather than a literal.
class KeyBindingsScreenshotTest : public fps::test::DesktopGameTest,
                                  public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        DesktopGameTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this line the rest
        // would still run on a skipped test.
        if (IsSkipped()) return;
        const std::string code = GetParam();
        // The language has to be stored before the tests call StartGame, since the game is to come
        // up in it.
        StoreLanguage(code);
        ASSERT_FALSE(HasFatalFailure());
        table_ = LocaleTable(code);
        // Table calls value() on this, which throws in nlohmann::json when the value is not an
        // object.
        ASSERT_TRUE(table_.is_object());
    }

    // The whole string is one flat key: "keys.space" is looked up as it stands, with no descent at
    // the dot. A key absent from the table gives an empty string, so a comparison with a drawn
    // label fails instead of throwing.
    std::string Table(const char* key) const { return table_.value(key, std::string()); }

    // Steps the game in slices of 1/60 s. A failed assertion leaves this helper alone, and the
    // calling test carries on unless it checks HasFatalFailure.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(game_->Frame(1.0 / 60.0, true));
    }
    void Capture(const std::string& png) {
        // The frame is run with false, unlike in Frames, and Present is called below after the
        // read-back. Once buffers are swapped the contents of the back buffer can no longer be
        // relied on, so the order must stay draw, read, present.
        ASSERT_TRUE(game_->Frame(1.0 / 60.0, false));
        ASSERT_TRUE(game_->Window().ReadPixels(rgb_, width_, height_));
        game_->Present();
        EXPECT_TRUE(WritePng(ArtifactPath(png), rgb_, width_, height_));
    }
    fps::SceneObject* Find(const std::string& path) {
        fps::SceneObject* o = game_->World().Find(path);
        // Records a failure naming the path but still returns null, so a caller that dereferences
        // the result needs its own check.
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // Turns the centre of an element's canvas box, measured from the bottom, into window
    // coordinates measured from the top. With a 1920x1080 canvas and a 960x540 window, a centre of
    // (480, 270) becomes (240, 405). The object must carry a RectTransform; a missing object gives
    // (0, 0) after Find has reported it.
    SDL_Point WindowPointOf(const std::string& path) {
        const fps::SceneObject* o = Find(path);
        if (!o) return {0, 0};
        const fps::UiRect r = o->GetComponent<fps::RectTransform>()->WorldRect();
        int ww = 1, wh = 1;
        game_->Window().WindowSize(ww, wh);
        const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
        return {static_cast<int>(cx * ww / fps::Screen::Width()),
                static_cast<int>((fps::Screen::Height() - cy) * wh / fps::Screen::Height())};
    }
    // Sends press and release through SDL's queue in separate frames, so the game sees a button
    // held and then let go. The release gets two frames, which leaves one more update after the
    // click before the caller looks at the result.
    void Click(const std::string& path) {
        const SDL_Point at = WindowPointOf(path);
        for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            // Zeroed so that the fields not set below hold no stray values. SDL_PushEvent copies
            // the event, so a local is enough.
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = at.x;
            e.button.y = at.y;
            SDL_PushEvent(&e);
            Frames(type == SDL_MOUSEBUTTONDOWN ? 1 : 2);
        }
    }
    // Press and release are a frame apart, as in Click. The key is given by keysym.sym alone: the
    // scancode stays zero, and pushing an event does not change what SDL_GetKeyboardState reports.
    void Tap(SDL_Keycode key) {
        for (const bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.keysym.sym = key;
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            SDL_PushEvent(&e);
            Frames(1);
        }
    }
    // Read-back pixels of a UI element's box within a few steps of a colour.
    int ColourPixels(const std::string& path, fps::Color colour) {
        const fps::SceneObject* o = Find(path);
        // Works on the pixels of the latest Capture, so capture again after a change on screen.
        // Before the first one the width is still zero and the count is 0.
        if (!o || width_ == 0) return 0;
        const fps::UiRect r = o->GetComponent<fps::RectTransform>()->WorldRect();
        // One scale serves both axes, which holds as long as canvas and frame have the same aspect
        // ratio.
        const float k = static_cast<float>(height_) / fps::Screen::Height();
        // Channels go from 0..1 to 0..255, cut to whole numbers: 0.5 becomes 127, and the test
        // below then accepts 108 to 146.
        const int want[3] = {static_cast<int>(colour.r * 255), static_cast<int>(colour.g * 255),
                             static_cast<int>(colour.b * 255)};
        int count = 0;
        // Canvas y grows upwards and rows grow downwards, so the top edge gives the first row.
        // With a canvas height of 1080 and a scale of 0.5, a box from y 800 to 900 covers rows 90
        // to 139.
        for (int y = static_cast<int>((fps::Screen::Height() - r.YMax()) * k);
             y < static_cast<int>((fps::Screen::Height() - r.y) * k); ++y)
            for (int x = static_cast<int>(r.x * k); x < static_cast<int>(r.XMax() * k); ++x) {
                if (x < 0 || y < 0 || x >= width_ || y >= height_) continue;
                // Three bytes per pixel with no padding between rows. The cast comes first so that
                // the product is formed in size_t.
                const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
                bool near = true;
                for (int c = 0; c < 3; ++c)
                    near = near && std::abs(rgb_[i + c] - want[c]) < 20;
                count += near;
            }
        return count;
    }
    std::string KeyText(const char* action, const char* panel = kPanel) {
        const fps::SceneObject* o =
            Find(std::string(panel) + "/Rows/Row" + action + "/KeyButton/KeyLabel");
        return o ? o->GetComponent<fps::Text>()->GetText() : std::string();
    }
    // Asks the input data for the binding instead of reading the label, so a test can tell a
    // changed key from a changed text. An unknown action gives None.
    static fps::KeyCode KeyOf(const char* action) {
        const ButtonData* d = kx_InputData::Instance()->FindBindingQuietly(action);
        return d ? d->PrimaryKey : fps::KeyCode::None;
    }

    nlohmann::json table_;
    // Frame read by the last Capture, with its size below; ColourPixels depends on all three.
    std::vector<std::uint8_t> rgb_;
    int width_ = 0, height_ = 0;
};

// One long session in which each step builds on the state left by the one before: open, rebind,
// cancel, apply, restart. Moving a step changes what the later ones find.
TEST_P(KeyBindingsScreenshotTest, RebindingJumpOntoForwardsKeyIsMarkedAppliedAndKept) {
    const std::string code = GetParam();
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    Frames(3);
    auto* pause = game_->World().FindObjectOfType<PauseManager>();
    ASSERT_NE(pause, nullptr);
    Tap(SDLK_p);
    ASSERT_TRUE(pause->openMenuPause);
    Click("PauseMenu/PausePanel/PauseSettingsButton");
    ASSERT_TRUE(pause->settingsMenu->ActiveSelf());
    Click("PauseMenu/SettingsPanel/ControlsButton");
    fps::SceneObject* panelObject = Find(kPanel);
    ASSERT_NE(panelObject, nullptr);
    ASSERT_TRUE(panelObject->ActiveInHierarchy()) << "Controls opens the controls screen";
    auto* panel = panelObject->GetComponent<kx_KeyBindingPanel>();
    ASSERT_NE(panel, nullptr);
    Capture("controls-" + code + ".png");
    // The count belongs to the last drawn frame, so it is read straight after the capture, before
    // another frame replaces it.
    EXPECT_EQ(game_->Renderer().LastFrame().missingGlyphs, 0);
    EXPECT_EQ(KeyText("Jump"), Table("keys.space"));
    EXPECT_EQ(KeyText("Forward"), "W");
    EXPECT_EQ(
        Find(std::string(kPanel) + "/Rows/RowJump/Name")->GetComponent<fps::Text>()->GetText(),
        Table("controls.action.Jump"));
    // The bindings at the start hold no clash, which makes the note's appearance further down a
    // result of the rebinding.
    EXPECT_FALSE(Find(std::string(kPanel) + "/ConflictNote")->ActiveSelf());

    // Jump onto W, which moves forward.
    Click(std::string(kPanel) + "/Rows/RowJump/KeyButton");
    // The click does not bind anything yet: the panel waits for a key, and the row's label shows
    // the prompt meanwhile.
    ASSERT_TRUE(panel->Pending());
    EXPECT_EQ(KeyText("Jump"), Table("controls.press_key"));
    Tap(SDLK_w);
    EXPECT_FALSE(panel->Pending());
    // The live binding changes as soon as the key is pressed, before Apply is clicked. Apply is
    // checked separately, through the stored preferences.
    EXPECT_EQ(KeyOf("Jump"), fps::KeyCode::W);
    EXPECT_EQ(KeyText("Jump"), "W");
    Capture("controls-conflict-" + code + ".png");
    EXPECT_EQ(game_->Renderer().LastFrame().missingGlyphs, 0);
    // Both actions sharing the key are marked, not just the one that was changed last.
    for (const char* action : {"Jump", "Forward"}) {
        EXPECT_TRUE(panel->InConflict(action)) << action;
        EXPECT_GT(ColourPixels(std::string(kPanel) + "/Rows/Row" + action, panel->conflictRowColor),
                  2000)
            << action << " is not drawn in the warning colour";
    }
    // A row outside the clash is the control: it shows that the warning colour is not simply the
    // look of all rows.
    EXPECT_LT(ColourPixels(std::string(kPanel) + "/Rows/RowRun", panel->conflictRowColor), 50);
    fps::SceneObject* note = Find(std::string(kPanel) + "/ConflictNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->ActiveInHierarchy());
    EXPECT_EQ(note->GetComponent<fps::Text>()->GetText(), Table("controls.conflict"));

    // Escape leaves Fire on its button.
    Click(std::string(kPanel) + "/Rows/RowFire/KeyButton");
    ASSERT_TRUE(panel->Pending());
    // While a key is awaited Escape ends the wait and is not itself taken as the new key.
    Tap(SDLK_ESCAPE);
    EXPECT_FALSE(panel->Pending());
    EXPECT_EQ(KeyOf("Fire"), fps::KeyCode::Mouse0);
    EXPECT_EQ(KeyText("Fire"), Table("keys.mouse_0"));

    Click(std::string(kPanel) + "/ApplyButton");
    EXPECT_FALSE(panel->HasUnappliedChanges());
    const std::string stored = fps::Preferences::Current().GetString("vanta.input.bindings.0");
    // With exceptions turned off, bad text yields a discarded value that is not an object, so the
    // assertion below fails and prints the stored string.
    const nlohmann::json j = nlohmann::json::parse(stored, nullptr, false);
    ASSERT_TRUE(j.is_object()) << stored;
    // Stays empty when no entry is named Jump, which fails the comparison. dump() keeps the JSON
    // quotes, hence the escaped quotes in the expected text.
    std::string jumpKey;
    for (const auto& b : j["ButtonMap"])
        if (b.value("KeyName", "") == "Jump") jumpKey = b["PrimaryKey"].dump();
    EXPECT_EQ(jumpKey, "\"w\"");
    Click(std::string(kPanel) + "/BackButton");
    EXPECT_FALSE(panelObject->ActiveSelf());

    // The next run plays with it (quitting writes the preferences, as Run does).
    ASSERT_TRUE(fps::Preferences::Current().Save());
    // The first game is destroyed before the second starts, so the binding has to come back from
    // storage. The pointers taken above into the old world must not be used after this.
    game_.reset();
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    Frames(2);
    EXPECT_EQ(KeyOf("Jump"), fps::KeyCode::W);
    // Forward still has W too: the clash is marked but allowed, and it survives the restart as it
    // was.
    EXPECT_EQ(KeyOf("Forward"), fps::KeyCode::W);
}

TEST_P(KeyBindingsScreenshotTest, TheMainMenusSettingsOpenAndCloseTheControls) {
    const std::string code = GetParam();
    // With no scene named the game comes up in the main menu, where the MainMenu object below is
    // expected.
    options_.scene.clear();
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    Frames(3);
    auto* menu = game_->World().FindObjectOfType<MainMenu>();
    ASSERT_NE(menu, nullptr);
    // The settings are opened by calling the handler directly; real clicks begin with the controls
    // button.
    menu->ClickToSetiings();
    Frames(2);
    Click("Menu/SettingsPanel/ControlsButton");
    fps::SceneObject* panel = Find("Menu/SettingsPanel/KeyBindings");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->ActiveInHierarchy());
    Capture("mainmenu-controls-" + code + ".png");
    EXPECT_EQ(game_->Renderer().LastFrame().missingGlyphs, 0);
    EXPECT_EQ(KeyText("Jump", "Menu/SettingsPanel/KeyBindings"), Table("keys.space"));
    Click("Menu/SettingsPanel/KeyBindings/BackButton");
    EXPECT_FALSE(panel->ActiveSelf());
    // Back closes the controls screen alone and leaves the settings panel under it active.
    EXPECT_TRUE(Find("Menu/SettingsPanel")->ActiveSelf()) << "back on the settings";
}

// The code is also part of the PNG names, so the two runs do not overwrite each other's pictures.
INSTANTIATE_TEST_SUITE_P(EnglishAndJapanese, KeyBindingsScreenshotTest,
                         ::testing::Values("en", "ja"));

}  // namespace
