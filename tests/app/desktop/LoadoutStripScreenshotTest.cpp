// The loadout strip as drawn by the desktop front end after a weapon change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/DesktopGame.h"
#include "app/desktop/Screenshot.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"
#include "fpskit/hud/kx_WeaponLoadoutUI.h"
#include "fpskit/weapon/kx_GunManager.h"
#include "tests/app/desktop/DesktopGameTest.h"
#include "tests/harness/TestWorld.h"

namespace {

constexpr int kWidth = fps::test::DesktopGameTest::kWidth;
constexpr int kHeight = fps::test::DesktopGameTest::kHeight;

// Run must come before Capture: Run leaves its last frame drawn but not presented, and Capture
// reads that frame and then presents it. Count works on the pixels kept from there.
class LoadoutStripScreenshotTest : public fps::test::DesktopGameTest {
protected:
    void Run(int frames) {
        // True for all frames but the last, so Run(8) passes true seven times and then false.
        for (int i = 0; i < frames; ++i)
            ASSERT_TRUE(game_->Frame(1.0 / 60.0, i + 1 < frames));
    }
    void Capture(const std::string& png) {
        ASSERT_TRUE(game_->Window().ReadPixels(rgb_, width_, height_));
        game_->Present();
        ASSERT_EQ(width_, kWidth);
        EXPECT_TRUE(WritePng(ArtifactPath(png), rgb_, width_, height_));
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
                // Brightness is a whole-number mix of 3 parts red, 6 green and 1 blue, from 0 to
                // 255. Pure red gives 255 * 3 / 10 = 76.
                if (keep((rgb_[i] * 3 + rgb_[i + 1] * 6 + rgb_[i + 2]) / 10)) ++count;
            }
        return count;
    }
    // Size of a canvas rectangle in frame pixels, used to state thresholds as shares of a slot. At
    // a scale of 0.5 a box of 100 by 50 gives 50 * 25 = 1250.
    static int Area(fps::UiRect r) {
        const float k = static_cast<float>(kHeight) / fps::Screen::Height();
        return static_cast<int>(r.width * k * r.height * k);
    }

    std::vector<std::uint8_t> rgb_;
    int width_ = 0, height_ = 0;
};

TEST_F(LoadoutStripScreenshotTest, AWeaponChangeShowsTheIconsAndTheHighlightOnTheNewSlot) {
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    Run(8);
    ASSERT_FALSE(HasFatalFailure());
    fps::World& world = game_->World();
    auto* strip = world.FindObjectOfType<kx_WeaponLoadoutUI>();
    auto* manager = world.FindObjectOfType<kx_GunManager>();
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(manager, nullptr);
    manager->ChangeCurrentWeaponTo(1);
    // Forty frames are two thirds of a second, time for the strip to settle on the new slot.
    Run(40);
    Capture("loadout_strip.png");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(strip->current, 1);
    // The brightness limits below hold for a fully opaque strip; part way through a fade the scene
    // behind would mix into the counts.
    ASSERT_EQ(strip->Opacity(), 1.0f);

    // The equipped slot: a light highlight with the weapon drawn dark on it.
    const fps::UiRect equipped = strip->SlotsGroups[1]->WorldRect();
    // Taken from the equipped slot and used for the carried one too, so both slots are expected to
    // be the same size.
    const int area = Area(equipped);
    EXPECT_GT(Count(equipped, [](int l) { return l > 170; }), area / 3);
    EXPECT_GT(Count(equipped, [](int l) { return l < 60; }), area / 20);
    // The carried slot: a dark frame with the weapon drawn light on it.
    const fps::UiRect carried = strip->SlotsGroups[0]->WorldRect();
    // Bounded on both sides: enough light pixels for a weapon to be there, too few for the slot
    // itself to be the light highlight.
    EXPECT_GT(Count(carried, [](int l) { return l > 200; }), area / 20);
    EXPECT_LT(Count(carried, [](int l) { return l > 200; }), area / 2);
}

}  // namespace
