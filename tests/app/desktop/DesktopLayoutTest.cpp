// The UI at the window's real size and aspect: the crosshair at the view's
// centre where shots go, the edge elements inside the window, the main
// menu's panels whole; and the settings' display mode and resolution lists
// offering the display's modes and changing the window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "app/desktop/DesktopGame.h"
#include "app/desktop/Screenshot.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Display.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "fpskit/settings/kx_RuntimeSettings.h"
#include "game/flow/MainMenu.h"
#include "game/flow/PauseManager.h"
#include "tests/app/desktop/XvfbDisplay.h"
#include "tests/harness/TestWorld.h"

namespace {

struct WindowSize {
    int width, height;
};

// A window of the asked size on a private 1920 x 1080 X server.
class DesktopLayoutTest : public ::testing::TestWithParam<WindowSize> {
protected:
    void SetUp() override {
        fps::test::KeepWindowLibrariesLoaded();
        display_ = std::make_unique<fps::test::XvfbDisplay>(1920, 1080);
        if (!display_->Running()) GTEST_SKIP() << display_->Problem();
        setenv("SDL_VIDEODRIVER", "x11", 1);
        dir_ = fps::test::MakeTempDir();
        options_.prefsPath = dir_ + "/prefs.json";
        options_.quiet = true;
    }
    void TearDown() override {
        game_.reset();
        fps::Screen::SetSize(1920, 1080);
        unsetenv("SDL_VIDEODRIVER");
        if (!dir_.empty()) fps::test::RemoveTree(dir_);
    }
    void Start(const char* scene, WindowSize size) {
        options_.scene = scene;
        game_ = std::make_unique<DesktopGame>(options_);
        DesktopWindow::Settings ws;
        ws.width = size.width;
        ws.height = size.height;
        ws.vsync = false;
        std::string error;
        ASSERT_TRUE(game_->Start(error, ws)) << error;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(game_->Frame(1.0 / 60.0, true));
    }
    void Capture(const std::string& png) {
        ASSERT_TRUE(game_->Frame(1.0 / 60.0, false));
        std::vector<std::uint8_t>& rgb = rgb_;
        int& w = w_;
        int& h = h_;
        ASSERT_TRUE(game_->Window().ReadPixels(rgb, w, h));
        game_->Present();
        std::filesystem::create_directories(FPS_TEST_ARTIFACT_DIR);
        EXPECT_TRUE(WritePng(std::string(FPS_TEST_ARTIFACT_DIR) + "/" + png, rgb, w, h));
    }
    // Near-white pixels in a box of the read-back frame (rows from the top).
    int WhitePixels(int x0, int y0, int size) const {
        int count = 0;
        for (int y = std::max(0, y0); y < std::min(h_, y0 + size); ++y)
            for (int x = std::max(0, x0); x < std::min(w_, x0 + size); ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * w_ + x) * 3;
                if (rgb_[i] > 215 && rgb_[i + 1] > 215 && rgb_[i + 2] > 215) ++count;
            }
        return count;
    }
    fps::UiRect RectOf(const char* path) {
        const fps::SceneObject* o = game_->World().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<fps::RectTransform>()->WorldRect() : fps::UiRect{};
    }
    // The rectangle lies on the screen (canvas units), whole.
    static ::testing::AssertionResult Inside(const char* what, fps::UiRect r) {
        const float w = static_cast<float>(fps::Screen::Width());
        const float h = static_cast<float>(fps::Screen::Height());
        if (r.x >= 0 && r.y >= 0 && r.XMax() <= w && r.YMax() <= h)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << what << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height
               << " leaves the " << w << "x" << h << " screen";
    }
    static std::string Name(WindowSize s) {
        return std::to_string(s.width) + "x" + std::to_string(s.height);
    }

    std::unique_ptr<fps::test::XvfbDisplay> display_;
    std::string dir_;
    AppOptions options_;
    std::unique_ptr<DesktopGame> game_;
    std::vector<std::uint8_t> rgb_;
    int w_ = 0, h_ = 0;
};

TEST_P(DesktopLayoutTest, TheLevelHudFollowsTheWindowAndTheCrosshairIsWhereShotsGo) {
    const WindowSize size = GetParam();
    Start("Level1", size);
    ASSERT_FALSE(HasFatalFailure());
    Frames(6);
    Capture("layout_level1_" + Name(size) + ".png");
    int dw = 0, dh = 0;
    game_->Window().DrawableSize(dw, dh);
    ASSERT_EQ(dw, size.width);
    ASSERT_EQ(dh, size.height);
    // One scale for both directions: the canvas keeps the window's aspect.
    EXPECT_NEAR(static_cast<float>(fps::Screen::Width()) / fps::Screen::Height(),
                static_cast<float>(size.width) / size.height, 0.01f);
    EXPECT_GE(fps::Screen::Width(), 1919);
    EXPECT_GE(fps::Screen::Height(), 1079);

    const fps::UiRect cross = RectOf("WeaponHud/Crosshair");
    const float cx = cross.x + cross.width / 2, cy = cross.y + cross.height / 2;
    EXPECT_NEAR(cx, fps::Screen::Width() / 2.0f, 1.0f);
    EXPECT_NEAR(cy, fps::Screen::Height() / 2.0f, 1.0f);
    // Shots leave the camera along its forward axis: that is the crosshair's point.
    const fps::Camera* cam = fps::Camera::Main();
    ASSERT_NE(cam, nullptr);
    const fps::Transform& eye = cam->GetTransform();
    const fps::Vector3 aim = cam->WorldToScreenPoint(eye.Position() + eye.Forward() * 20.0f);
    EXPECT_NEAR(aim.x, cx, 1.0f);
    EXPECT_NEAR(aim.y, cy, 1.0f);
    // And it is drawn there, at every size: its arms around the window's centre.
    const int box = size.height / 20;
    EXPECT_GT(WhitePixels(size.width / 2 - box / 2, size.height / 2 - box / 2, box), 4);
    EXPECT_LE(WhitePixels(size.width / 2 + box, size.height / 2 - box / 2, box), 1);

    EXPECT_TRUE(Inside("pause button", RectOf("PauseMenu/PauseButton")));
    EXPECT_TRUE(Inside("ammunition", RectOf("WeaponHud/Weapon/Ammo")));
    EXPECT_TRUE(Inside("health", RectOf("PlayerHud/Health")));
    EXPECT_TRUE(Inside("weapon strip", RectOf("WeaponHud/Loadout")));
    EXPECT_TRUE(Inside("mission list", RectOf("Hud/Bar")));
    // The pause button stays in the top-right corner, the list in the top-left.
    EXPECT_GT(RectOf("PauseMenu/PauseButton").XMax(), fps::Screen::Width() - 150.0f);
    EXPECT_GT(RectOf("PauseMenu/PauseButton").YMax(), fps::Screen::Height() - 150.0f);
    EXPECT_LT(RectOf("Hud/Bar").x, 50.0f);
    // The health display keeps to the bottom-left corner.
    EXPECT_LT(RectOf("PlayerHud/Health").x, 60.0f);
    EXPECT_LT(RectOf("PlayerHud/Health").y, 60.0f);
    EXPECT_GT(RectOf("Hud/Bar").YMax(), fps::Screen::Height() - 50.0f);

    auto* pause = game_->World().FindObjectOfType<PauseManager>();
    ASSERT_NE(pause, nullptr);
    pause->OpenMenuPause();
    pause->OnSettings();
    Frames(2);
    Capture("layout_settings_" + Name(size) + ".png");
    EXPECT_TRUE(Inside("settings panel", RectOf("PauseMenu/SettingsPanel")));
    pause->CloseMenuPause();
}

TEST_P(DesktopLayoutTest, TheMainMenusLevelListIsWholeInTheWindow) {
    const WindowSize size = GetParam();
    Start("MainMenu", size);
    ASSERT_FALSE(HasFatalFailure());
    Frames(2);
    auto* menu = game_->World().FindObjectOfType<MainMenu>();
    ASSERT_NE(menu, nullptr);
    menu->ClickToPlay();
    menu->LoadMode(0);
    Frames(2);
    Capture("layout_levels_" + Name(size) + ".png");
    EXPECT_TRUE(Inside("level list", RectOf("Menu/StoryMode")));
    EXPECT_TRUE(Inside("Level 3", RectOf("Menu/StoryMode/Level3Button")));
    // The background covers the whole window.
    const fps::UiRect back = RectOf("Menu/Background");
    EXPECT_LE(back.x, 0);
    EXPECT_LE(back.y, 0);
    EXPECT_GE(back.XMax(), fps::Screen::Width());
    EXPECT_GE(back.YMax(), fps::Screen::Height());
}

INSTANTIATE_TEST_SUITE_P(Windows, DesktopLayoutTest,
                         ::testing::Values(WindowSize{1280, 720}, WindowSize{1920, 1080},
                                           WindowSize{800, 600}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// The settings' lists show the display's modes and the window's size and
// mode; picking another size or mode changes the window.
class DesktopDisplayTest : public DesktopLayoutTest {};

TEST_F(DesktopDisplayTest, TheDisplayListsOfferTheDisplaysModesAndChangeTheWindow) {
    Start("Level1", {1280, 720});
    ASSERT_FALSE(HasFatalFailure());
    Frames(2);
    // What the X server offers, the window's own size among it.
    const auto& modes = fps::Display::Resolutions();
    ASSERT_FALSE(modes.empty());
    bool hasWindow = false, hasScreen = false;
    for (const auto& m : modes) {
        hasWindow |= m.width == 1280 && m.height == 720;
        hasScreen |= m.width == 1920 && m.height == 1080;
    }
    EXPECT_TRUE(hasWindow);
    EXPECT_TRUE(hasScreen);
    EXPECT_EQ(fps::Display::CurrentMode(), fps::FullScreenMode::Windowed);
    EXPECT_EQ(fps::Display::CurrentResolution().width, 1280);

    auto* pause = game_->World().FindObjectOfType<PauseManager>();
    ASSERT_NE(pause, nullptr);
    pause->OpenMenuPause();
    pause->OnSettings();
    Frames(3);
    const fps::SceneObject* modeRow = game_->World().Find("PauseMenu/SettingsPanel/DisplayModeRow");
    const fps::SceneObject* sizeRow = game_->World().Find("PauseMenu/SettingsPanel/ResolutionRow");
    ASSERT_NE(modeRow, nullptr);
    ASSERT_NE(sizeRow, nullptr);
    auto* mode = modeRow->GetComponent<kx_SingleSettingsBinding>();
    auto* sizes = sizeRow->GetComponent<kx_SingleSettingsBinding>();
    EXPECT_EQ(mode->optionText->GetText(), "Windowed");
    EXPECT_EQ(sizes->optionText->GetText(), "1280 X 720");

    // The next size up is the screen's: the window takes it.
    int want = -1;
    for (std::size_t i = 0; i < sizes->optionsNames.size(); ++i)
        if (sizes->optionsNames[i] == "1920 X 1080") want = static_cast<int>(i);
    ASSERT_GE(want, 0);
    while (sizes->currentOption != want)
        sizes->ChangeOption(true);
    Frames(5);
    int w = 0, h = 0;
    game_->Window().WindowSize(w, h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    EXPECT_EQ(fps::Screen::Width(), 1920);

    // Full screen window, then back to a window.
    mode->ChangeOption(false);
    mode->ChangeOption(false);
    EXPECT_EQ(mode->optionText->GetText(), "Borderless window");
    Frames(5);
    EXPECT_EQ(fps::Display::CurrentMode(), fps::FullScreenMode::FullScreenWindow);
    EXPECT_TRUE(game_->Window().Fullscreen());
    mode->ChangeOption(true);
    mode->ChangeOption(true);
    Frames(5);
    EXPECT_EQ(fps::Display::CurrentMode(), fps::FullScreenMode::Windowed);
    EXPECT_FALSE(game_->Window().Fullscreen());
    pause->CloseMenuPause();
}

}  // namespace
