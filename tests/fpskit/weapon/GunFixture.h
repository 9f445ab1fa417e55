/*
 * Builds a running weapon scene for tests: a world at 30 frames per second, a pooled bullet
 * template, and a chain of player, camera and holder under which weapons hang. SetUp registers the
 * types before it creates objects, then makes the update loop and the pool before the player.
 * Tests call MakeGun, feed keys through the scripted input and advance time with the step helpers.
 * Fired shots come back through a static event that raises the shots counter.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiTypes.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_UpdateManager.h"
#include "fpskit/input/kx_Input.h"
#include "fpskit/misc/kx_ObjectPooling.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/weapon/kx_Bullet.h"
#include "fpskit/weapon/kx_Gun.h"
#include "fpskit/weapon/kx_Recoil.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {

// A player with a camera, a weapon holder and one weapon, a bullet pool and
// the kit's update loop, in the shipped content (catalogue and key map).
class GunTest : public ::testing::Test {
protected:
    // Catalogue ids of the shipped game data.
    static constexpr int kRifle = 0, kPistol = 1, kBurst = 2, kShotgun = 3, kSniper = 4, kKnife = 5,
                         kGrenade = 6;

    void SetUp() override {
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        RegisterUiTypes();
        RegisterFpskitTypes();
        // Fixes the step at 1/30 s, so Steps(30) is one second and StepSeconds(0.3) about nine
        // frames.
        world().SetFrameTime(1.0f / 30);
        kx_Input::Initialize();
        world().CreateObject("Kit").AddComponent<kx_UpdateManager>();
        SceneObject& bullet = world().Templates().Create("Bullet");
        bullet.AddComponent<kx_Bullet>();
        SceneObject& po = world().CreateObject("Pool");
        // The pool stays inactive until its template list is filled, so that its activation finds
        // the 64 bullets to prepare.
        po.SetActive(false);
        pool = po.AddComponent<kx_ObjectPooling>();
        pool->pooledTemplates = {{"bullet", &bullet, 64}};
        po.SetActive(true);

        player = &world().CreateObject("Player");
        refs = player->AddComponent<kx_PlayerReferences>();
        SceneObject& cam = world().CreateObject("Camera", &player->GetTransform());
        cam.GetTransform().SetLocalPosition({0, 1.6f, 0});
        camera = cam.AddComponent<Camera>();
        refs->playerCamera.Reset(camera);
        holder = &world().CreateObject("Holder", &cam.GetTransform());
        // Counts fire events whatever id they carry, so a test with several weapons sees their
        // sum.
        kx_EventHandler::onLocalPlayerFire.Subscribe([this](int) { ++shots; });
    }
    void TearDown() override { Input::Current()->Scripted(); }

    World& world() { return tw.world(); }
    ScriptedInput& script() { return Input::Current()->Scripted(); }
    NullAudioBackend& audio() { return *world().System<AudioSystem>().Null(); }

    // A weapon of catalogue entry `id`; `configure` sets its template fields
    // before it is created.
    kx_Gun* MakeGun(int id, const std::function<void(kx_Gun&)>& configure = {}) {
        SceneObject& o =
            world().CreateObject("Weapon" + std::to_string(id), &holder->GetTransform());
        o.GetTransform().SetLocalPosition({0.2f, -0.2f, 0.4f});
        // Inactive while the muzzle, the fields and the caller's changes are put in place.
        // Activation at the end then works on a finished weapon; a field set afterwards comes too
        // late for anything read at that point.
        o.SetActive(false);
        SceneObject& muzzle = world().CreateObject("Muzzle", &o.GetTransform());
        muzzle.GetTransform().SetLocalPosition({0, 0, 0.5f});
        auto* g = o.AddComponent<kx_Gun>();
        g->GunID = id;
        g->muzzlePoint.Reset(&muzzle.GetTransform());
        g->bulletsPerClip = 30;
        g->numberOfClips = 4;
        // Runs after the defaults, so the callback can override them, for example a magazine of 5
        // in place of 30.
        if (configure) configure(*g);
        o.SetActive(true);
        return g;
    }
    void Press(KeyCode k) { script().PressKey(k); }
    void Release(KeyCode k) { script().ReleaseKey(k); }
    // One press of the key over one frame.
    void Tap(KeyCode k) {
        Press(k);
        world().Step();
        // No frame follows the release, so the game sees the key go up in the caller's next step.
        Release(k);
    }
    void Steps(int n) { world().StepFrames(n); }
    void StepSeconds(double s) { world().StepSeconds(s); }

    // Owns the scene; the raw pointers below point into it and must not be deleted.
    TestWorld tw;
    kx_ObjectPooling* pool = nullptr;
    SceneObject* player = nullptr;
    SceneObject* holder = nullptr;
    kx_PlayerReferences* refs = nullptr;
    Camera* camera = nullptr;
    int shots = 0;
};

}  // namespace fps::test
