// The loadout strip as drawn by the desktop front end after a weapon change.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/DesktopGame.h"
#include "app/desktop/Screenshot.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "fpskit/hud/kx_WeaponLoadoutUI.h"
#include "fpskit/weapon/kx_GunManager.h"
#include "tests/app/desktop/XvfbDisplay.h"
#include "tests/harness/TestWorld.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

void KeepWindowLibrariesLoaded() {
    for (const char* lib :
         {"libGL.so.1", "libGLX.so.0", "libGLX_mesa.so.0", "libX11.so.6", "libX11-xcb.so.1",
          "libxcb.so.1", "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXrandr.so.2",
          "libXfixes.so.3", "libXrender.so.1", "libXss.so.1", "libXinerama.so.1",
          "libxkbcommon.so.0", "libasound.so.2", "libopenal.so.1",
          "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

class LoadoutStripScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        KeepWindowLibrariesLoaded();
        display_ = std::make_unique<fps::test::XvfbDisplay>(kWidth, kHeight);
        if (!display_->Running()) GTEST_SKIP() << display_->Problem();
        setenv("SDL_VIDEODRIVER", "x11", 1);
        dir_ = fps::test::MakeTempDir();
        options_.prefsPath = dir_ + "/prefs.json";
        options_.quiet = true;
        options_.scene = "Level1";
    }
    void TearDown() override {
        game_.reset();
        unsetenv("SDL_VIDEODRIVER");
        if (!dir_.empty()) fps::test::RemoveTree(dir_);
    }

    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            ASSERT_TRUE(game_->Frame(1.0 / 60.0, i + 1 < frames));
    }
    void Capture(const std::string& png) {
        ASSERT_TRUE(game_->Window().ReadPixels(rgb_, width_, height_));
        game_->Present();
        ASSERT_EQ(width_, kWidth);
        std::filesystem::create_directories(FPS_TEST_ARTIFACT_DIR);
        EXPECT_TRUE(
            WritePng(std::string(FPS_TEST_ARTIFACT_DIR) + "/" + png, rgb_, width_, height_));
    }
    // Pixels of a canvas rectangle whose brightness passes `keep`.
    template <class Keep>
    int Count(fps::UiRect r, Keep keep) const {
        const float k = static_cast<float>(height_) / fps::Screen::Height();
        int count = 0;
        for (int y = static_cast<int>((fps::Screen::Height() - r.YMax()) * k);
             y < static_cast<int>((fps::Screen::Height() - r.y) * k); ++y)
            for (int x = static_cast<int>(r.x * k); x < static_cast<int>(r.XMax() * k); ++x) {
                if (x < 0 || y < 0 || x >= width_ || y >= height_) continue;
                const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
                if (keep((rgb_[i] * 3 + rgb_[i + 1] * 6 + rgb_[i + 2]) / 10)) ++count;
            }
        return count;
    }
    static int Area(fps::UiRect r) {
        const float k = static_cast<float>(kHeight) / fps::Screen::Height();
        return static_cast<int>(r.width * k * r.height * k);
    }

    std::unique_ptr<fps::test::XvfbDisplay> display_;
    std::string dir_;
    AppOptions options_;
    std::unique_ptr<DesktopGame> game_;
    std::vector<std::uint8_t> rgb_;
    int width_ = 0, height_ = 0;
};

TEST_F(LoadoutStripScreenshotTest, AWeaponChangeShowsTheIconsAndTheHighlightOnTheNewSlot) {
    game_ = std::make_unique<DesktopGame>(options_);
    DesktopWindow::Settings ws;
    ws.width = kWidth;
    ws.height = kHeight;
    ws.vsync = false;
    std::string error;
    ASSERT_TRUE(game_->Start(error, ws)) << error;
    Run(8);
    ASSERT_FALSE(HasFatalFailure());
    fps::World& world = game_->World();
    auto* strip = world.FindObjectOfType<kx_WeaponLoadoutUI>();
    auto* manager = world.FindObjectOfType<kx_GunManager>();
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(manager, nullptr);
    manager->ChangeCurrentWeaponTo(1);
    Run(40);
    Capture("loadout_strip.png");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(strip->current, 1);
    ASSERT_EQ(strip->Opacity(), 1.0f);

    // The equipped slot: a light highlight with the weapon drawn dark on it.
    const fps::UiRect equipped = strip->SlotsGroups[1]->WorldRect();
    const int area = Area(equipped);
    EXPECT_GT(Count(equipped, [](int l) { return l > 170; }), area / 3);
    EXPECT_GT(Count(equipped, [](int l) { return l < 60; }), area / 20);
    // The carried slot: a dark frame with the weapon drawn light on it.
    const fps::UiRect carried = strip->SlotsGroups[0]->WorldRect();
    EXPECT_GT(Count(carried, [](int l) { return l > 200; }), area / 20);
    EXPECT_LT(Count(carried, [](int l) { return l > 200; }), area / 2);
}

}  // namespace
