// A whole story level in steady play allocates nothing per frame: the second
// level as shipped (its HUD, missions, pool and soldiers), the soldiers
// fighting a player who stands still and cannot die.
#include <gtest/gtest.h>

#include <vector>

#include "app/GameSetup.h"
#include "enemyai/health/EnemyHealth.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/Navigation.h"
#include "fpskit/misc/kx_ObjectPooling.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "game/combat/PlayerHeartManager.h"
#include "tests/app/LevelTestEnvironment.h"
#include "tests/harness/AllocationCounter.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

class SteadyPlayAllocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test keeps no log lines (a growing list would allocate): it counts them.
        Log::SetSink([this](const LogLine&) { ++lines; });
        Random::Seed(7);
        ASSERT_TRUE(world().LoadScene("Level2"));
        world().Step();
        auto* player = world().FindObjectOfType<kx_PlayerReferences>();
        ASSERT_NE(player, nullptr);
        heart = player->Owner().GetComponentInChildren<PlayerHeartManager>();
        ASSERT_NE(heart, nullptr);
        pool = world().FindObjectOfType<kx_ObjectPooling>();
        ASSERT_NE(pool, nullptr);
        ASSERT_TRUE(pool->pools.contains("enemyBullet"));
        world().FindObjectsOfType(soldiers);
        ASSERT_FALSE(soldiers.empty());
        // Among the guards, where most of them find the player (none would
        // where he starts).
        Vector3 middle;
        for (const EnemyHealth* e : soldiers)
            middle = middle + e->GetTransform().Position() / static_cast<float>(soldiers.size());
        NavMeshHit floor;
        ASSERT_TRUE(Navigation::SamplePosition(middle, 3, floor));
        player->GetTransform().SetPosition(floor.position + Vector3{0, 0.1f, 0});
        world().Step();
    }
    void TearDown() override { Log::SetSink({}); }

    World& world() { return tw.world(); }
    int Ring() const { return static_cast<int>(pool->pools.at("enemyBullet").PoolList.size()); }
    int Living() const {
        int n = 0;
        for (const EnemyHealth* e : soldiers)
            n += e->dead ? 0 : 1;
        return n;
    }
    // Frames of play; the player's health is topped up before each one.
    void Frames(int n) {
        const auto& ring = pool->pools.at("enemyBullet");
        for (int i = 0; i < n; ++i) {
            const int before = ring.CurrentPool;
            heart->health = heart->maxHealth;
            world().Step();
            shots += (ring.CurrentPool - before + Ring()) % Ring();
        }
    }

    LevelTestEnvironment env;
    TestWorld tw;
    PlayerHeartManager* heart = nullptr;
    kx_ObjectPooling* pool = nullptr;
    std::vector<EnemyHealth*> soldiers;
    int shots = 0;
    int lines = 0;
};

TEST_F(SteadyPlayAllocationTest, SixHundredFramesOfTheSecondLevelsFightAllocateNothing) {
    // Warm-up: the soldiers find the player and every pooled bullet goes out once.
    for (int i = 0; i < 60 && shots <= Ring(); ++i)
        Frames(100);
    ASSERT_GT(shots, Ring()) << "the soldiers' bullet ring has come round";
    const int shotsBefore = shots;
    lines = 0;
    long allocations = 0;
    {
        const AllocationCounter count;
        Frames(600);
        allocations = count.Count();
    }
    EXPECT_FALSE(heart->dead);
    EXPECT_EQ(Living(), static_cast<int>(soldiers.size())) << "nobody shoots the soldiers";
    EXPECT_GT(shots - shotsBefore, 5) << "the soldiers kept firing";
    EXPECT_GT(lines, 0) << "and the fight was logged";
    EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace fps::test
