// The first level's destroy targets fall to the player's rifle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/GameSetup.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "fpskit/input/kx_Input.h"
#include "fpskit/player/kx_FirstPersonController.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/weapon/kx_Gun.h"
#include "fpskit/weapon/kx_Recoil.h"
#include "tests/harness/TestWorld.h"

namespace {

using fps::KeyCode;
using fps::SceneObject;
using fps::Vector3;

// Each test gets a fresh world with the first level loaded. Types are registered before the scene
// is loaded, and one frame has already run when the test body begins. A failed load is fatal in
// SetUp, which makes gtest skip the body.
class LevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllTypes();
        ASSERT_TRUE(world().LoadScene("Level1"));
        kx_Input::Initialize();
        world().Step();
    }
    fps::World& world() { return tw.world(); }
    fps::ScriptedInput& script() { return fps::Input::Current()->Scripted(); }
    fps::test::TestWorld tw;
};

// Only bullets destroy the targets: walking up to them does nothing.
TEST_F(LevelTest, TargetsStandWhenWalkedInto) {
    SceneObject* player = world().Find("Player");
    ASSERT_NE(player, nullptr);
    for (const char* name : {"RadioMast", "FuelDepot"}) {
        // The Ref's truth follows the object's life, which a plain pointer could not show: testing
        // it again after a second of play tells whether the target is still there.
        fps::Ref<SceneObject> target(world().Find(name));
        ASSERT_TRUE(target) << name;
        const Vector3 at = target->GetTransform().Position();
        // The player stands 1.5 units from the target's origin along x and level with it in z,
        // close enough to count as walking up to it.
        player->GetTransform().SetPosition({at.x - 1.5f, 0.05f, at.z});
        world().StepSeconds(1);
        EXPECT_TRUE(target) << name;
    }
}

class LevelTargetsTest : public LevelTest, public ::testing::WithParamInterface<bool> {};

// Degrees the view points above the horizon, negative below it. The y part of a unit forward
// vector is the sine of that angle, so 0.5 gives 30. Rounding can push it just past 1, where asin
// would return NaN, hence the clamp.
float PitchUp(const fps::Transform& t) {
    return std::asin(std::clamp(t.Forward().y, -1.0f, 1.0f)) * fps::kRad2Deg;
}

// The player's rifle kicks the view up while it fires, and the view comes back.
TEST_F(LevelTest, ShotsKickTheViewAndItComesBack) {
    SceneObject* player = world().Find("Player");
    ASSERT_NE(player, nullptr);
    auto* refs = player->GetComponent<kx_PlayerReferences>();
    ASSERT_NE(refs, nullptr);
    auto* recoil = dynamic_cast<kx_Recoil*>(refs->recoil.Get());
    ASSERT_NE(recoil, nullptr) << "the player's references name its recoil";
    SceneObject* eyes = world().Find("Player/CameraRoot/Recoil/Eyes");
    ASSERT_NE(eyes, nullptr) << "the recoil turns a pivot above the eyes";
    kx_Gun* rifle = player->GetComponentInChildren<kx_Gun>();
    ASSERT_NE(rifle, nullptr);
    world().StepSeconds(2);  // the rifle is drawn
    // Read after the draw, because both the kick and the return are measured from this pitch.
    const float rest = PitchUp(eyes->GetTransform());
    const int rounds = rifle->bulletsLeft();
    script().PressKey(KeyCode::Mouse0);
    float highest = rest;
    // The peak is taken over all 30 frames: the view may already be sinking when the loop ends,
    // and a single reading there could miss it.
    for (int i = 0; i < 30; ++i) {
        world().Step();
        highest = std::max(highest, PitchUp(eyes->GetTransform()));
    }
    script().ReleaseKey(KeyCode::Mouse0);
    // A frame runs with the key up before the rounds are counted and the recovery is timed.
    world().Step();
    EXPECT_LT(rifle->bulletsLeft(), rounds);
    EXPECT_GT(highest - rest, 0.5f) << "degrees of kick";
    EXPECT_LE(highest - rest, recoil->MaxRecoil + 0.01f);
    world().StepSeconds(4);
    EXPECT_NEAR(PitchUp(eyes->GetTransform()), rest, 0.05f);
    EXPECT_LT(recoil->Recoil, 0.05f);
}

// Runs once from the hip and once with the second mouse button held. Both targets are shot in the
// same world, so the keys pressed for the first are released before the second is set up.
TEST_P(LevelTargetsTest, HoldingTheTriggerOnATargetDestroysIt) {
    const bool aimed = GetParam();
    kx_Gun* rifle = world().FindObjectOfType<kx_Gun>();
    ASSERT_NE(rifle, nullptr) << "the player carries the assault rifle";
    EXPECT_EQ(rifle->GunID, 0);
    SceneObject* player = world().Find("Player");
    SceneObject* eyes = world().Find("Player/CameraRoot/Recoil/Eyes");
    ASSERT_TRUE(player && eyes);
    auto* controller = player->GetComponent<kx_FirstPersonController>();
    ASSERT_NE(controller, nullptr);
    MouseLook& look = controller->mouseLook;
    fps::Transform& aim = world().CreateObject("Aim").GetTransform();
    for (const char* name : {"RadioMast", "FuelDepot"}) {
        fps::Ref<SceneObject> target(world().Find(name));
        ASSERT_TRUE(target) << name;
        Vector3 at = target->GetTransform().Position() + Vector3(0, 1, 0);
        // Eight metres short of it, outside its trigger.
        Vector3 from = at + Vector3(-8, 0, 0);
        player->GetTransform().SetPosition({from.x, 0.05f, from.z});
        world().StepSeconds(0.5);
        if (aimed) script().PressKey(fps::MouseButton(1));
        script().PressKey(KeyCode::Mouse0);
        // The look owns the view: aim through it, as the player's look would turn.
        for (int i = 0; i < 240 && target; ++i) {
            // Worked out anew each frame from where the eyes are now, since turning and recoil can
            // move them. The aim point is a copied value, so it needs nothing from the target. The
            // loop stops once the target is gone, or after 240 frames, when the check below fails.
            aim.SetRotation(fps::Quaternion::LookRotation(at - eyes->GetTransform().Position()));
            look.LookAt(aim, true);
            world().Step();
        }
        script().ReleaseKey(KeyCode::Mouse0);
        if (aimed) script().ReleaseKey(fps::MouseButton(1));
        EXPECT_FALSE(target) << name << (aimed ? " (aimed)" : " (hip fire)");
        world().StepSeconds(3.5);  // a reload, if the magazine ran dry
    }
}

INSTANTIATE_TEST_SUITE_P(HipAndAimed, LevelTargetsTest, ::testing::Values(false, true));

}  // namespace
