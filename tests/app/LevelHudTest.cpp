// Every level with a player carries its weapon HUD, and every story level
// its own result screen.
#include <gtest/gtest.h>

#include <string>

#include "app/HeadlessRunner.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/hud/kx_Crosshair.h"
#include "fpskit/hud/kx_EquippedWeaponUI.h"
#include "fpskit/input/kx_Input.h"
#include "fpskit/weapon/kx_Gun.h"
#include "game/flow/ResultCounter.h"
#include "tests/harness/TestWorld.h"

namespace {

struct LevelCase {
    const char* scene;
    bool ownResultScreen;
};

class LevelHudTest : public ::testing::TestWithParam<LevelCase> {
protected:
    void SetUp() override {
        RegisterAllTypes();
        kx_EventHandler::ClearAll();
        kx_Input::Initialize();
    }
    void TearDown() override { kx_EventHandler::ClearAll(); }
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
    const auto* readout = world.FindObjectOfType<kx_EquippedWeaponUI>();
    ASSERT_NE(readout, nullptr);
    // The held weapon is the one active gun.
    const auto* gun = world.FindObjectOfType<kx_Gun>();
    ASSERT_NE(gun, nullptr);
    ASSERT_TRUE(readout->AmmoText);
    EXPECT_EQ(readout->AmmoText->GetText(), std::to_string(gun->bulletsLeft()));
    EXPECT_NE(readout->FireTypeText->GetText(), "--");
    EXPECT_EQ(world.FindObjectOfType<ResultCounter>(true) != nullptr, GetParam().ownResultScreen);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelHudTest,
                         ::testing::Values(LevelCase{"Level1", true}, LevelCase{"Level2", true},
                                           LevelCase{"Level3", true}, LevelCase{"Range", false}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
