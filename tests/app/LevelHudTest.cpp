// Every level with a player carries its weapon HUD, and every story level
// its own result screen.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/Display.h"
#include "engine/ui/Text.h"
#include "fpskit/core/kx_RuntimeSettingsProfile.h"
#include "fpskit/core/kx_Vanta.h"
#include "fpskit/hud/kx_Crosshair.h"
#include "fpskit/hud/kx_EquippedWeaponUI.h"
#include "fpskit/settings/kx_RuntimeSettings.h"
#include "fpskit/weapon/kx_Gun.h"
#include "game/flow/PauseManager.h"
#include "game/flow/ResultCounter.h"
#include "tests/app/LevelTestEnvironment.h"
#include "tests/harness/TestWorld.h"

namespace {

// Loads each listed level in a fresh test world and checks, after a second of simulated time, that
// the crosshair, the ammunition readout and the result counter agree with the held gun and the
// level's own case. A separate test fixes the display state, opens the pause menu on Level1 and
// follows one mode change from the settings row's label to the stored setting. Both tests share a
// fixture, but only the first is run per level.
struct LevelCase {
    const char* scene;
    bool ownResultScreen;
};

class LevelHudTest : public ::testing::TestWithParam<LevelCase> {
protected:
    // Declared ahead of the world, so it is constructed before it and destroyed after it.
    fps::test::LevelTestEnvironment env;
    fps::test::TestWorld tw;
};

TEST_P(LevelHudTest, ShowsTheCrosshairAndTheHeldWeaponsAmmunition) {
    fps::World& world = tw.world();
    ASSERT_TRUE(world.LoadScene(GetParam().scene));
    world.StepSeconds(1);
    auto* crosshair = world.FindObjectOfType<kx_Crosshair>();
    ASSERT_NE(crosshair, nullptr);
    ASSERT_NE(crosshair->GetCrosshair(), nullptr);
    EXPECT_TRUE(crosshair->GetCrosshair()->Owner().ActiveInHierarchy());
    EXPECT_GT(crosshair->Alpha(), 0.5f);
    EXPECT_TRUE(crosshair->HitMarkerRoot);
    EXPECT_EQ(crosshair->HitAlpha(), 0.0f);  // no hit yet
    const auto* readout = world.FindObjectOfType<kx_EquippedWeaponUI>();
    ASSERT_NE(readout, nullptr);
    // The held weapon is the one active gun.
    const auto* gun = world.FindObjectOfType<kx_Gun>();
    ASSERT_NE(gun, nullptr);
    // Both counts in one label, in the English table's "{0} / {1}".
    ASSERT_TRUE(readout->AmmoCountText);
    // With 30 bullets left and 3 clips the label must read "30 / 3"; a gun with infinite
    // ammunition shows the sign in place of the clip count.
    EXPECT_EQ(readout->AmmoCountText->GetText(),
              std::to_string(gun->bulletsLeft()) + " / " +
                  (gun->HaveInfinityAmmo ? std::string("∞") : std::to_string(gun->numberOfClips)));
    EXPECT_NE(readout->FireTypeText->GetText(), "--");
    // Checked both ways: a level flagged false fails if it does have a counter.
    EXPECT_EQ(world.FindObjectOfType<ResultCounter>(true) != nullptr, GetParam().ownResultScreen);
}

// The pause menu's settings list the display modes and the screen sizes, and
// picking a mode stores it.
TEST_F(LevelHudTest, ThePauseMenusSettingsListDisplayModesAndSizes) {
    // A plain TEST_F has no parameter, so GetParam() must not be called here.
    fps::World& world = tw.world();
    // Set before the scene loads, so the labels expected below, "Windowed" and "1920 X 1080", come
    // from known values.
    fps::Display::SetResolutions({{1280, 720, 60}, {1920, 1080, 60}});
    fps::Display::SetResolution(1920, 1080, fps::FullScreenMode::Windowed);
    ASSERT_TRUE(world.LoadScene("Level1"));
    world.StepFrames(2);
    auto* pause = world.FindObjectOfType<PauseManager>();
    ASSERT_NE(pause, nullptr);
    pause->OpenMenuPause();
    pause->OnSettings();
    world.StepFrames(3);
    const fps::SceneObject* modeRow = world.Find("PauseMenu/SettingsPanel/DisplayModeRow");
    const fps::SceneObject* sizeRow = world.Find("PauseMenu/SettingsPanel/ResolutionRow");
    ASSERT_NE(modeRow, nullptr);
    ASSERT_NE(sizeRow, nullptr);
    ASSERT_TRUE(modeRow->ActiveInHierarchy());
    auto* modes = modeRow->GetComponent<kx_SingleSettingsBinding>();
    const auto* sizes = sizeRow->GetComponent<kx_SingleSettingsBinding>();
    ASSERT_NE(modes, nullptr);
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(modes->optionText->GetText(), "Windowed");
    EXPECT_EQ(sizes->optionText->GetText(), "1920 X 1080");
    modes->ChangeOption(true);  // past the last mode: the first
    EXPECT_EQ(modes->optionText->GetText(), "Full screen");
    // The setting holds the option's index, not its label: "Full screen" is the first mode, hence
    // 0. std::get throws if another type was stored.
    const auto stored = kx_Vanta::Settings()->GetSettingOf("Display Mode");
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::get<int>(*stored), 0);
    pause->CloseMenuPause();
}

// The scene name becomes the test's suffix, as in ".../Level1", so it must be unique here and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Levels, LevelHudTest,
                         ::testing::Values(LevelCase{"Level1", true}, LevelCase{"Level2", true},
                                           LevelCase{"Level3", true}, LevelCase{"Range", false}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
