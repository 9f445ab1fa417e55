#include <gtest/gtest.h>

#include "app/AutopilotGunner.h"
#include "app/GameSetup.h"
#include "enemyai/cover/CoverLookup.h"
#include "enemyai/health/EnemyHealth.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PrimitiveColliders.h"
#include "fpskit/player/kx_FirstPersonController.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/weapon/kx_Gun.h"
#include "game/combat/PlayerHeartManager.h"
#include "tests/harness/TestWorld.h"

namespace {

// The first level's yard with its soldiers switched off: one stand-in enemy
// south of the yard's cover wall and the player in the open west of it.
class AutopilotCoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllTypes();
        ASSERT_TRUE(world().LoadScene("Level1"));
        fps::SceneObject* spawner = world().Find("Enemies");
        ASSERT_NE(spawner, nullptr);
        spawner->SetActive(false);
        auto* refs = world().FindObjectOfType<kx_PlayerReferences>();
        ASSERT_NE(refs, nullptr);
        player = &refs->Owner();
        heart = player->GetComponent<PlayerHeartManager>();
        ASSERT_NE(heart, nullptr);
        controller = player->GetComponent<kx_FirstPersonController>();
        ASSERT_NE(controller, nullptr);
        cover = fps::Layers::NameToLayer("Cover");
        ASSERT_GE(cover, 0);
        // The cover spots stand on the navigation mesh, there after the first frame.
        world().Step();
        fps::SceneObject* gc = world().FindWithTag("GameController");
        ASSERT_NE(gc, nullptr);
        if (!gc->GetComponent<CoverLookup>())
            gc->AddComponent<CoverLookup>()->Setup(fps::LayerMask::Of(cover));

        fps::SceneObject& shooter = world().CreateObject("Shooter");
        shooter.SetLayer(fps::Layers::NameToLayer("Enemy"));
        shooter.GetTransform().SetPosition({-6, 0, -6});
        auto* body = shooter.AddComponent<fps::CapsuleCollider>();
        body->SetRadius(0.3f);
        body->SetHeight(1.8f);
        body->SetCenter({0, 0.9f, 0});
        shooter.AddComponent<EnemyHealth>();
        enemyEye = shooter.GetTransform().Position() + fps::Vector3{0, 1.6f, 0};

        player->GetTransform().SetPosition({-10.5f, 0.05f, 0});
        gunner = player->AddComponent<AutopilotGunner>();
        world().StepSeconds(0.3);
    }
    // The enemy's line to the player's eyes runs into the level or its cover.
    bool EyesScreened() {
        const fps::Vector3 eyes = controller->headRoot->Position();
        const fps::LayerMask level = fps::LayerMask::Of(fps::Layers::NameToLayer("Default")) |
                                     fps::LayerMask::Of(cover) |
                                     fps::LayerMask::Of(fps::Layers::NameToLayer("Obstacle"));
        return fps::Physics::Linecast(enemyEye, eyes, level, fps::QueryTriggers::Ignore);
    }
    fps::World& world() { return tw.world(); }
    fps::test::TestWorld tw;
    fps::SceneObject* player = nullptr;
    PlayerHeartManager* heart = nullptr;
    kx_FirstPersonController* controller = nullptr;
    AutopilotGunner* gunner = nullptr;
    int cover = -1;
    fps::Vector3 enemyEye;
};

// Hurt in sight of the enemy it walks (by keys alone) behind the wall,
// crouches out of the enemy's sight, and after a while fights on.
TEST_F(AutopilotCoverTest, TheHurtAutopilotHidesBehindCoverThenFightsOn) {
    ASSERT_TRUE(gunner->Engaged()) << "the enemy is in sight";
    ASSERT_FALSE(EyesScreened());
    EXPECT_FALSE(gunner->InCover()) << "unhurt, it stands and fights";
    auto* gun = player->GetComponentInChildren<kx_Gun>();
    ASSERT_NE(gun, nullptr);
    gun->SetBulletsLeft(gun->BulletsPerMagazine() / 2);
    heart->SetHealth(30, true);
    const fps::Vector3 start = player->GetTransform().Position();
    double hidAt = -1;
    bool screenedWhileHiding = true;
    while (world().Clock().Time() < 12 && (hidAt < 0 || gunner->InCover())) {
        world().Step();
        if (!gunner->Hiding()) continue;
        if (hidAt < 0) hidAt = world().Clock().Time();
        // The crouch takes a moment to lower the eyes.
        if (world().Clock().Time() > hidAt + 0.5) screenedWhileHiding &= EyesScreened();
    }
    ASSERT_GE(hidAt, 0) << "it never reached cover";
    EXPECT_LT(hidAt, 6.0);
    EXPECT_TRUE(screenedWhileHiding);
    const fps::Vector3 end = player->GetTransform().Position();
    EXPECT_GT(fps::Vector3::Distance({start.x, 0, start.z}, {end.x, 0, end.z}), 1.0f);
    EXPECT_FALSE(gunner->InCover()) << "it stays in cover for good";
    EXPECT_EQ(gun->bulletsLeft(), gun->BulletsPerMagazine()) << "it reloaded behind cover";
    EXPECT_FALSE(heart->dead);
}

// With no cover in reach it stays where it is and crouches, as before.
TEST_F(AutopilotCoverTest, WithoutCoverInReachItCrouchesWhereItStands) {
    ASSERT_TRUE(gunner->Engaged());
    gunner->coverRange = 0.5f;
    heart->SetHealth(30, true);
    const fps::Vector3 start = player->GetTransform().Position();
    world().StepSeconds(3);
    EXPECT_FALSE(gunner->InCover());
    const fps::Vector3 end = player->GetTransform().Position();
    EXPECT_LT(fps::Vector3::Distance({start.x, 0, start.z}, {end.x, 0, end.z}), 0.2f);
}

}  // namespace
