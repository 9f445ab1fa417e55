// The shipped player's weapons as the game plays them: a shot shakes the
// view through the player's camera shaker, and the fire-mode switch sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/LoadContext.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/nav/NavRegistration.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiTypes.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/animation/kx_CameraShaker.h"
#include "fpskit/core/kx_UpdateManager.h"
#include "fpskit/input/kx_Input.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/weapon/kx_Gun.h"
#include "fpskit/weapon/kx_GunManager.h"
#include "game/GameTypes.h"
#include "tests/harness/TestWorld.h"

namespace {

using fps::SceneObject;

// Spawns the Player template beside a lone update manager, feeds it scripted input and reads the
// outcome from the shake rig and the null audio backend's play counts. SetUp registers the
// component types first, then instantiates the player and steps until it is armed, so each test
// starts with a weapon in hand. The player and refs pointers are borrowed from the world that tw
// owns and must not outlive it.
class PlayerWeaponsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fps::RegisterCoreTypes();
        fps::RegisterPhysicsTypes();
        fps::RegisterNavTypes();
        fps::RegisterUiTypes();
        RegisterFpskitTypes();
        RegisterGameTypes();
        kx_Input::Initialize();
        world().SetFrameTime(1.0f / 60);
        world().CreateObject("Kit").AddComponent<kx_UpdateManager>();
        fps::LoadError e;
        SceneObject* t = world().Templates().TryGet("Player", e);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use player and
        // refs without checking them again.
        ASSERT_NE(t, nullptr) << e.Message();
        player = &world().Instantiate(*t, {0, 0, 0}, fps::Quaternion::Identity());
        refs = player->GetComponent<kx_PlayerReferences>();
        ASSERT_NE(refs, nullptr);
        // At 1/60 s a frame this is about 90 frames.
        world().StepSeconds(1.5);  // the rifle is drawn
    }
    void TearDown() override {
        fps::Input::Current()->Scripted();
    }
    fps::World& world() { return tw.world(); }

    fps::test::TestWorld tw;
    SceneObject* player = nullptr;
    kx_PlayerReferences* refs = nullptr;
};

TEST_F(PlayerWeaponsTest, AShotShakesTheView) {
    auto* shaker = dynamic_cast<kx_CameraShaker*>(refs->cameraShaker.Get());
    ASSERT_NE(shaker, nullptr);
    fps::Transform& rig = shaker->GetTransform();
    // The shake is measured on the rig, so it only says something about the view if the camera
    // hangs below it.
    ASSERT_TRUE(refs->playerCamera->GetTransform().IsChildOf(rig));
    EXPECT_FALSE(shaker->IsShaking());
    fps::Input::Current()->Scripted().PressKey(fps::KeyCode::Mouse0);
    float most = 0;
    // The trigger stays held for ten frames, about 0.17 s. The peak is kept because a shake swings
    // back and forth, and a single frame could catch it near rest.
    for (int i = 0; i < 10; ++i) {
        world().Step();
        most = std::max(most, fps::Quaternion::Angle(rig.LocalRotation(), {}));
    }
    fps::Input::Current()->Scripted().ReleaseKey(fps::KeyCode::Mouse0);
    // No frame runs between the release and this check, so it sees the shake as the last shot
    // frame left it.
    EXPECT_TRUE(shaker->IsShaking());
    EXPECT_GT(most, 0.01f) << "degrees";
    EXPECT_LT(most, 3.0f) << "a rifle's shake leaves the target in sight";
    world().StepSeconds(1);
    EXPECT_FALSE(shaker->IsShaking()) << "over once the trigger rests";
}

TEST_F(PlayerWeaponsTest, TheFireModeSwitchSounds) {
    kx_GunManager* manager = refs->gunManager.Get();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->SwitchFireAudioClip);
    kx_Gun* rifle = manager->GetCurrentWeapon();
    ASSERT_NE(rifle, nullptr);
    auto& audio = *world().System<fps::AudioSystem>().Null();
    const std::string clip = manager->SwitchFireAudioClip->ClipName();
    // Counted beforehand so that earlier plays of the same clip do not matter: from 2, the switch
    // must give exactly 3.
    const int before = audio.CountPlays(clip);
    rifle->SwitchFireMode();
    // A single switch has to land on Burst, so this depends on the mode the rifle starts in.
    EXPECT_EQ(rifle->WeaponType(), GunType::Burst);
    EXPECT_EQ(audio.CountPlays(clip), before + 1);
}

}  // namespace
