/*
 * Checks what happens when the local player is activated: its name, tag, hidden remote body, field
 * of view, spawn protection flash and arms colour. The fixture points preferences at a temporary
 * folder, reloads the game data and builds an inactive player, so a test can still adjust settings
 * before SetActive(true) starts it. A second fixture builds on the first and adds an arms model
 * whose material colour follows the team. A last test loads a template from text to check that a
 * team listed twice is refused.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimationRegistration.h"
#include "engine/anim/ModelData.h"
#include "engine/anim/ModelInstance.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/core/kx_Vanta.h"
#include "fpskit/player/kx_FPArmsMaterial.h"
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
        // Comes before the game data is reset, so that the data loaded next works with an empty
        // preferences file and not with values saved on this machine.
        fps::Preferences::SetCurrentPath(dir + "/prefs.json");
        kx_GameData::ResetInstance();
        ASSERT_NE(kx_Vanta::Settings(), nullptr);
        auto& w = tw.world();
        fps::SceneObject& root = w.CreateObject("Soldier");
        // Activation is left to each test, because it is what triggers the set-up being checked.
        root.SetActive(false);
        fps::SceneObject& eyes = w.CreateObject("Eyes", &root.GetTransform());
        camera = eyes.AddComponent<fps::Camera>();
        // Deliberately different from the 65 in the game data, so a reading of 65 proves that the
        // setting was applied.
        camera->SetFieldOfView(60);
        refs = root.AddComponent<kx_PlayerReferences>();
        refs->playerCamera.Reset(camera);
        remote = &w.CreateObject("RemoteBody", &root.GetTransform());
        settings = root.AddComponent<kx_PlayerSettings>();
        settings->RemoteObjects.Reset(remote);
        player = &root;
    }
    // The game data is dropped first, while its preferences path is still valid; the folder goes
    // last, once nothing points into it.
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
    // The remote body is for other players' views, so activating the local player switches it off.
    EXPECT_FALSE(remote->ActiveSelf());
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 65);
    // A change of the setting while playing reaches the camera at once.
    kx_Vanta::Settings()->SetSettingOf("FOV", 80.0f, true);
    // Storing the setting and announcing it are separate steps; the camera follows on the
    // announcement. The new value also becomes the default field of view, not just the current
    // one.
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
    // Three seconds outlast both sampled moments, 0.25 s and 0.5 s, and are over once the later
    // StepSeconds(3) has run.
    kx_GameData::Instance()->SpawnProtectedTime = 3;
    fps::SceneObject& gun = tw.world().CreateObject("Gun");
    auto* surface = gun.AddComponent<fps::MeshRenderer>();
    surface->SetColor({1, 0, 0, 1});
    player->SetActive(true);
    // The red set above is the colour the effect saves and must return to. Red and blue share no
    // channel, so each reading tells which end of the pulse is showing.
    settings->DoSpawnWeaponRenderEffect({surface});
    tw.world().Step();
    // Time 0.25 s is a pulse's peak: pure blue.
    while (tw.world().Clock().Time() + 1e-6 < 0.25)
        tw.world().Step();
    // Frames need not fall exactly on the peak, so the wave is checked with a tolerance.
    EXPECT_NEAR(surface->GetColor().b, 1.0f, 0.08f);
    EXPECT_NEAR(surface->GetColor().r, 0.0f, 0.08f);
    // At 0.5 s the wave is back at the saved colour.
    while (tw.world().Clock().Time() + 1e-6 < 0.5)
        tw.world().Step();
    EXPECT_NEAR(surface->GetColor().r, 1.0f, 0.08f);
    tw.world().StepSeconds(3);
    // About 3.5 s have passed, so protection is over. Exact values are expected now, because the
    // saved colour is put back as it was and not left at the last point of the wave.
    EXPECT_EQ(surface->GetColor().r, 1.0f);
    EXPECT_EQ(surface->GetColor().b, 0.0f);
}

}  // namespace

namespace {

// The shipped arms model under the player, coloured through kx_FPArmsMaterial.
class ArmsMaterialTest : public PlayerSetUpTest {
protected:
    void SetUp() override {
        // Goes first, since the arms are parented to the player and handed to the settings made
        // there.
        PlayerSetUpTest::SetUp();
        fps::RegisterAnimationTypes();
        fps::SceneObject& armsObject = tw.world().CreateObject("Arms", &player->GetTransform());
        armsObject.AddComponent<fps::ModelInstance>()->model = "models/arms.gltf";
        arms = armsObject.AddComponent<kx_FPArmsMaterial>();
        // Team::All is left out on purpose, to give the tests a team without an entry.
        arms->teamMaterials = {{Team::Team1, kRed}, {Team::Team2, kBlue}};
        settings->armsMaterial.Reset(arms);
    }
    // The mesh exists only once the model has been built, so before that the result is null.
    // Inactive children are searched too.
    fps::ModelMesh* Mesh() const {
        std::vector<fps::ModelMesh*> meshes;
        arms->Owner().GetComponentsInChildren(meshes, true);
        return meshes.empty() ? nullptr : meshes.front();
    }
    // Looks the material up by name, because the model may have others that the team colour must
    // not touch. Without a match the result is a default colour.
    static fps::Color ArmsColour(const fps::ModelMesh& mm) {
        for (const fps::MaterialData& m : mm.model->materials)
            if (m.name == "Arms") return m.baseColor;
        return {};
    }
    static constexpr fps::Color kRed{0.8f, 0.1f, 0.1f, 1};
    static constexpr fps::Color kBlue{0.1f, 0.2f, 0.9f, 1};
    static constexpr fps::Color kWhite{1, 1, 1, 1};
    kx_FPArmsMaterial* arms = nullptr;
};

TEST_F(ArmsMaterialTest, TheArmsTakeThePlayersTeamColourOnceTheirModelIsBuilt) {
    struct Row {
        Team team;
        fps::Color colour;
        Team selected;
    };
    const Row rows[] = {
        {Team::Team1, kRed, Team::Team1},
        {Team::Team2, kBlue, Team::Team2},
        {Team::All, kWhite, Team::None},  // no entry: the model's own colour
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.team));
        // Each row needs a player that has not been activated yet, so the fixture is rebuilt by
        // hand. The calls stay balanced with the framework's own SetUp before the test and
        // TearDown after it. The world is not replaced: earlier players stay in it, and Mesh looks
        // only below the current arms.
        TearDown();
        SetUp();
        settings->PlayerTeam = r.team;
        player->SetActive(true);
        tw.world().Step();
        const fps::ModelMesh* mm = Mesh();
        ASSERT_NE(mm, nullptr);
        EXPECT_EQ(ArmsColour(*mm), r.colour);
        EXPECT_EQ(arms->SelectedTeam(), r.selected);
        // The log belongs to the same world for all rows, so the row that writes the warning has
        // to come last; a row after it would still find the text.
        EXPECT_EQ(tw.log().Contains("no material for team 3"), r.team == Team::All);
    }
}

TEST_F(ArmsMaterialTest, SelectionsShareOneCopyPerTeamAndLeaveTheLoadedModelAlone) {
    player->SetActive(true);
    tw.world().Step();
    fps::ModelMesh* mm = Mesh();
    ASSERT_NE(mm, nullptr);
    // Holds on to the model in use before any switch. Going to Team2 and back to Team1 must give
    // this very pointer again, which shows that the copy is reused and not made anew.
    const auto red = mm->model;
    ASSERT_TRUE(arms->SelectMaterial(Team::Team2));
    EXPECT_EQ(ArmsColour(*mm), kBlue);
    ASSERT_TRUE(arms->SelectMaterial(Team::Team1));
    EXPECT_EQ(mm->model, red);

    // Another copy of the model elsewhere keeps the loaded colours.
    fps::SceneObject& other = tw.world().CreateObject("OtherArms");
    // Inactive while the model path is set, so that activation finds it. The meshes are there
    // right after activation, without a world step.
    other.SetActive(false);
    other.AddComponent<fps::ModelInstance>()->model = "models/arms.gltf";
    other.SetActive(true);
    std::vector<fps::ModelMesh*> meshes;
    other.GetComponentsInChildren(meshes, true);
    ASSERT_FALSE(meshes.empty());
    // White is the model's own colour. Had a selection painted the loaded model itself and not a
    // copy, this second instance would show red or blue.
    EXPECT_EQ(ArmsColour(*meshes.front()), kWhite);

    // Given renderers are coloured instead of the ones below the object, and
    // an empty material name colours every material of the model.
    arms->armsRenderers = {fps::Ref<fps::ModelMesh>(meshes.front())};
    arms->materialName.clear();
    ASSERT_TRUE(arms->SelectMaterial(Team::Team2));
    EXPECT_EQ(ArmsColour(*meshes.front()), kBlue);
    for (const fps::MaterialData& m : meshes.front()->model->materials)
        EXPECT_EQ(m.baseColor, kBlue) << m.name;
    // The first mesh is not in the given list, so it keeps its Team1 model although Team2 was
    // selected.
    EXPECT_EQ(mm->model, red);
}

TEST(ArmsMaterialContent, ATeamNamedTwiceIsALoadError) {
    fps::RegisterCoreTypes();
    RegisterFpskitTypes();
    auto tw = fps::test::TestWorld::WithTempContent();
    // Entries 0 and 2 both name team 1. Entry 1 leaves out its colour, and the error checked below
    // is about the repeated team, not about that.
    tw->WriteContent("templates/Arms.json", R"({"name": "Arms", "components": [
        {"type": "kx_FPArmsMaterial", "fields": {"teamMaterials": [
            {"team": 1, "color": [1, 0, 0, 1]}, {"team": 2}, {"team": 1}]}}]})");
    fps::LoadError e;
    // TryGet reports the failure through its result and e, so the message can be examined. It has
    // to name the template file and both entries, counted from 0.
    EXPECT_EQ(tw->world().Templates().TryGet("Arms", e), nullptr);
    EXPECT_NE(e.Message().find("Arms.json"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("entry 2 names the same team as entry 0"), std::string::npos)
        << e.Message();
}

}  // namespace
