// Weapons and the weapon manager reach the four weapon displays through their
// bases without testing the result, so every level with a player must carry
// all four; the loadout strip shows the player's equipment.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "fpskit/hud/kx_OpacityGroup.h"
#include "fpskit/hud/kx_ScopeUI.h"
#include "fpskit/hud/kx_SniperScope.h"
#include "fpskit/hud/kx_WeaponLoadoutUI.h"
#include "fpskit/player/kx_FPArmsMaterial.h"
#include "fpskit/player/kx_PlayerSettings.h"
#include "fpskit/weapon/kx_CrosshairBase.h"
#include "fpskit/weapon/kx_Gun.h"
#include "fpskit/weapon/kx_GunManager.h"
#include "tests/app/LevelTestEnvironment.h"
#include "tests/harness/TestWorld.h"

namespace {

struct LevelCase {
    const char* scene;
    // The range's player holds one rifle and no weapon manager.
    bool weaponManager;
};

class LevelHudDisplaysTest : public ::testing::TestWithParam<LevelCase> {
protected:
    fps::test::LevelTestEnvironment env;
    fps::test::TestWorld tw;
};

TEST_P(LevelHudDisplaysTest, EveryWeaponDisplayIsFoundAndTheStripShowsTheLoadout) {
    fps::World& world = tw.world();
    ASSERT_TRUE(world.LoadScene(GetParam().scene));
    world.StepSeconds(0.5);
    EXPECT_NE(kx_CrosshairBase::Instance(), nullptr);
    EXPECT_NE(kx_EquippedWeaponUIBase::Instance(), nullptr);
    auto* scope = dynamic_cast<kx_ScopeUI*>(kx_ScopeUIBase::Instance());
    ASSERT_NE(scope, nullptr);
    ASSERT_TRUE(scope->content);
    EXPECT_FALSE(scope->content->ActiveSelf());  // hidden until a scoped weapon aims
    auto* strip = dynamic_cast<kx_WeaponLoadoutUI*>(kx_WeaponLoadoutUIBase::Instance());
    ASSERT_NE(strip, nullptr);
    for (const std::string& line : tw.log().Texts())
        EXPECT_EQ(line.find("oadout"), std::string::npos) << line;  // no missing icon, no bad slot

    EXPECT_EQ(strip->Opacity(), 0.0f);  // nothing changed weapon yet
    const auto* manager = world.FindObjectOfType<kx_GunManager>();
    ASSERT_EQ(manager != nullptr, GetParam().weaponManager);
    if (!manager) return;

    // One icon per carried weapon, from its catalogue entry; empty slots hidden.
    ASSERT_EQ(strip->IconsImg.size(), strip->SlotsGroups.size());
    int carried = 0;
    for (std::size_t i = 0; i < strip->SlotsGroups.size(); ++i) {
        const kx_Gun* gun =
            i < manager->PlayerEquip.size() ? manager->PlayerEquip[i].Get() : nullptr;
        EXPECT_EQ(strip->SlotsGroups[i]->Owner().ActiveSelf(), gun != nullptr) << "slot " << i;
        if (!gun) continue;
        ++carried;
        const fps::Sprite* icon = strip->IconsImg[i]->GetSprite();
        ASSERT_NE(icon, nullptr) << "slot " << i;
        EXPECT_EQ("icons/" + icon->Name(), gun->Info.GunIcon) << "slot " << i;
    }
    EXPECT_GE(carried, 2);

    // A weapon change shows the strip with the highlight on the new slot, then hides it.
    strip->SetEquippedSlot(1);
    world.StepSeconds(0.6);
    EXPECT_EQ(strip->Opacity(), 1.0f);
    EXPECT_TRUE(strip->Alpha->Owner().ActiveInHierarchy());
    EXPECT_EQ(strip->BackRect->Position().x, strip->SlotsGroups[1]->Position().x);
    world.StepSeconds(3);
    EXPECT_FALSE(strip->Alpha->Owner().ActiveInHierarchy());
}

// The player template's set-up selects its team on the arms (the range
// builds its own player, without arms).
class LevelArmsTest : public LevelHudDisplaysTest {};

TEST_P(LevelArmsTest, ThePlayersArmsWearItsTeam) {
    fps::World& world = tw.world();
    ASSERT_TRUE(world.LoadScene(GetParam().scene));
    const auto* settings = world.FindObjectOfType<kx_PlayerSettings>();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->armsMaterial);
    EXPECT_EQ(settings->armsMaterial->SelectedTeam(), settings->PlayerTeam);
    EXPECT_NE(settings->armsMaterial->MaterialOf(Team::Team2), nullptr);
}

// The carried sniper rifle looks through the level's scope overlay: aiming
// fades the picture in and hides the rifle's model; letting go undoes both.
class LevelScopeTest : public LevelHudDisplaysTest {};

TEST_F(LevelScopeTest, TheSniperRifleAimsThroughTheScopeOverlay) {
    fps::World& world = tw.world();
    ASSERT_TRUE(world.LoadScene("Level1"));
    world.StepSeconds(0.5);
    auto* manager = world.FindObjectOfType<kx_GunManager>();
    ASSERT_NE(manager, nullptr);
    int index = -1;
    for (std::size_t i = 0; i < manager->AllGuns.size(); ++i)
        if (manager->AllGuns[i] && manager->AllGuns[i]->GetComponent<kx_SniperScope>())
            index = static_cast<int>(i);
    ASSERT_GE(index, 0) << "no carried weapon has a scope";
    manager->ChangeToInstant(index);
    world.StepSeconds(1.5);  // drawn
    kx_Gun* rifle = manager->GetCurrentWeapon();
    ASSERT_NE(rifle, nullptr);
    auto* scope = rifle->GetComponent<kx_SniperScope>();
    ASSERT_NE(scope, nullptr);
    ASSERT_NE(scope->ScopeTexture(), nullptr);
    ASSERT_EQ(scope->OnScopeDisable.size(), 1u);
    fps::SceneObject* model = scope->OnScopeDisable[0].Get();
    ASSERT_NE(model, nullptr);
    auto* overlay = dynamic_cast<kx_ScopeUI*>(kx_ScopeUIBase::Instance());
    ASSERT_NE(overlay, nullptr);

    fps::ScriptedInput& input = world.System<fps::Input>().Scripted();
    input.PressKey(fps::MouseButton(1));
    world.StepSeconds(1.0);
    EXPECT_TRUE(scope->aiming);
    EXPECT_TRUE(overlay->content->ActiveSelf());
    EXPECT_NEAR(overlay->Alpha(), 1, 1e-3);
    EXPECT_EQ(overlay->scopeImage->GetSprite(), scope->ScopeTexture());
    EXPECT_FALSE(model->ActiveSelf());
    input.ReleaseKey(fps::MouseButton(1));
    world.StepSeconds(1.0);
    EXPECT_FALSE(scope->aiming);
    EXPECT_NEAR(overlay->Alpha(), 0, 1e-3);
    EXPECT_TRUE(model->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelHudDisplaysTest,
                         ::testing::Values(LevelCase{"Level1", true}, LevelCase{"Level2", true},
                                           LevelCase{"Level3", true}, LevelCase{"Range", false}),
                         [](const auto& info) { return std::string(info.param.scene); });
INSTANTIATE_TEST_SUITE_P(StoryLevels, LevelArmsTest,
                         ::testing::Values(LevelCase{"Level1", true}, LevelCase{"Level2", true},
                                           LevelCase{"Level3", true}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
