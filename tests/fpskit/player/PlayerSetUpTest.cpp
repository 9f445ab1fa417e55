#include <gtest/gtest.h>

#include "engine/core/CoreTypes.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/core/kx_Vanta.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/player/kx_PlayerSettings.h"
#include "tests/harness/TestWorld.h"

namespace {

// A player built in code on the shipped game data (its "FOV" is 65).
class PlayerSetUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        fps::RegisterCoreTypes();
        RegisterFpskitTypes();
        dir = fps::test::MakeTempDir();
        fps::Preferences::SetCurrentPath(dir + "/prefs.json");
        kx_GameData::ResetInstance();
        ASSERT_NE(kx_Vanta::Settings(), nullptr);
        auto& w = tw.world();
        fps::SceneObject& root = w.CreateObject("Soldier");
        root.SetActive(false);
        fps::SceneObject& eyes = w.CreateObject("Eyes", &root.GetTransform());
        camera = eyes.AddComponent<fps::Camera>();
        camera->SetFieldOfView(60);
        refs = root.AddComponent<kx_PlayerReferences>();
        refs->playerCamera.Reset(camera);
        remote = &w.CreateObject("RemoteBody", &root.GetTransform());
        settings = root.AddComponent<kx_PlayerSettings>();
        settings->RemoteObjects.Reset(remote);
        player = &root;
    }
    void TearDown() override {
        kx_GameData::ResetInstance();
        fps::Preferences::SetCurrentPath("");
        fps::test::RemoveTree(dir);
    }
    fps::test::TestWorld tw;
    std::string dir;
    fps::SceneObject* player = nullptr;
    fps::SceneObject* remote = nullptr;
    fps::Camera* camera = nullptr;
    kx_PlayerReferences* refs = nullptr;
    kx_PlayerSettings* settings = nullptr;
};

TEST_F(PlayerSetUpTest, TheLocalPlayerIsNamedTaggedAndTakesTheFovSetting) {
    player->SetActive(true);
    EXPECT_EQ(player->Name(), "Player");
    EXPECT_EQ(player->Tag(), "Player");
    EXPECT_FALSE(remote->ActiveSelf());
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 65);
    // A change of the setting while playing reaches the camera at once.
    kx_Vanta::Settings()->SetSettingOf("FOV", 80.0f, true);
    kx_EventHandler::DispatchGameSettingsChange();
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 80);
    EXPECT_FLOAT_EQ(refs->DefaultCameraFOV(), 80);
    // Disabled, it no longer follows.
    settings->SetEnabled(false);
    kx_Vanta::Settings()->SetSettingOf("FOV", 70.0f, true);
    kx_EventHandler::DispatchGameSettingsChange();
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 80);
}

TEST_F(PlayerSetUpTest, ADrawnWeaponFlashesBlueWhileSpawnProtectedThenTakesItsColourBack) {
    kx_GameData::Instance()->SpawnProtectedTime = 3;
    fps::SceneObject& gun = tw.world().CreateObject("Gun");
    auto* surface = gun.AddComponent<fps::MeshRenderer>();
    surface->SetColor({1, 0, 0, 1});
    player->SetActive(true);
    settings->DoSpawnWeaponRenderEffect({surface});
    tw.world().Step();
    // Time 0.25 s is a pulse's peak: pure blue.
    while (tw.world().Clock().Time() + 1e-6 < 0.25)
        tw.world().Step();
    EXPECT_NEAR(surface->GetColor().b, 1.0f, 0.08f);
    EXPECT_NEAR(surface->GetColor().r, 0.0f, 0.08f);
    // At 0.5 s the wave is back at the saved colour.
    while (tw.world().Clock().Time() + 1e-6 < 0.5)
        tw.world().Step();
    EXPECT_NEAR(surface->GetColor().r, 1.0f, 0.08f);
    tw.world().StepSeconds(3);
    EXPECT_EQ(surface->GetColor().r, 1.0f);
    EXPECT_EQ(surface->GetColor().b, 0.0f);
}

}  // namespace
