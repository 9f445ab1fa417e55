// The second level's depot guards: the last stage of its destroy mission
// counts the markers on the guards' own objects and ends with the last death.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "app/AutopilotGunner.h"
#include "app/GameSetup.h"
#include "enemyai/controller/StateController.h"
#include "enemyai/health/EnemyHealth.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "game/missions/DestroyMissionCondition.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionKey.h"
#include "game/missions/MissionManager.h"
#include "game/missions/MissionValue.h"
#include "game/missions/ui/TargetPointer.h"
#include "tests/harness/TestWorld.h"

namespace {

constexpr const char* kGuardKey = "level2.enemy";

class KillMissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllTypes();
        ASSERT_TRUE(world().LoadScene("Level2"));
        world().Step();
        manager = world().FindObjectOfType<MissionManager>();
        pointer = world().FindObjectOfType<TargetPointer>(true);
        destroy = world().Assets().Load<Mission>("missions/mission.level2.destroy");
        guards = world().Assets().Load<DestroyMissionCondition>("conditions/level2.enemies");
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(pointer, nullptr);
        ASSERT_NE(destroy, nullptr);
        ASSERT_NE(guards, nullptr);
    }
    MissionValue* Running(const Mission* mission) const {
        for (MissionValue* r : manager->ActiveMissions())
            if (r->Origin() == mission) return r;
        return nullptr;
    }
    // The guard whose own object carries `key`.
    static EnemyHealth* GuardOf(const MissionKey* key) {
        return key ? key->GetComponent<EnemyHealth>() : nullptr;
    }
    fps::World& world() { return tw.world(); }

    fps::test::TestWorld tw;
    MissionManager* manager = nullptr;
    TargetPointer* pointer = nullptr;
    Mission* destroy = nullptr;
    DestroyMissionCondition* guards = nullptr;
};

// Every spawned guard is counted (the manager binds its markers after the
// spawner ran), the pointer marks the first living one in target order, and
// the stage waits for the last death, in whichever order they fall.
TEST_F(KillMissionTest, TheKillStageEndsWithTheLastGuardsDeath) {
    std::vector<EnemyHealth*> enemies;
    world().FindObjectsOfType(enemies);
    ASSERT_EQ(enemies.size(), 4u);
    for (EnemyHealth* e : enemies) {
        const MissionKey* key = e->GetComponent<MissionKey>();
        ASSERT_NE(key, nullptr) << e->Owner().Name();
        EXPECT_EQ(key->Key(), kGuardKey);
    }

    // Straight to the destroy mission, its tanks already gone.
    manager->StartMission(destroy);
    const std::vector<MissionKey*> bound = guards->Targets();
    ASSERT_EQ(bound.size(), enemies.size());
    for (const MissionKey* key : bound)
        EXPECT_NE(std::find(enemies.begin(), enemies.end(), GuardOf(key)), enemies.end());
    for (const char* tank : {"TankWest", "TankMid", "TankEast"}) {
        fps::SceneObject* o = world().Find(tank);
        ASSERT_NE(o, nullptr) << tank;
        world().Destroy(*o);
    }
    tw.StepPhysics(2);
    MissionValue* record = Running(destroy);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->StageIndex(), 1);
    EXPECT_EQ(pointer->Target(), &bound.front()->GetTransform());

    std::vector<fps::Ref<fps::Transform>> order;
    for (const MissionKey* key : bound)
        order.emplace_back(&key->GetTransform());
    std::vector<EnemyHealth*> alive;
    for (const MissionKey* key : bound)
        alive.push_back(GuardOf(key));
    // The last in target order first (the pointer stays), then the pointed-at one.
    for (std::size_t pick : {std::size_t{3}, std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(pick);
        alive[pick]->Kill();
        alive[pick] = nullptr;
        tw.StepPhysics(2);
        ASSERT_EQ(Running(destroy), record) << "won with a guard alive";
        EXPECT_EQ(record->StageIndex(), 1);
        EXPECT_EQ(guards->Targets().size(),
                  static_cast<std::size_t>(
                      std::count_if(alive.begin(), alive.end(), [](EnemyHealth* e) { return e; })));
        const auto first =
            std::find_if(alive.begin(), alive.end(), [](EnemyHealth* e) { return e; });
        ASSERT_NE(first, alive.end());
        EXPECT_EQ(pointer->Target(), order[static_cast<std::size_t>(first - alive.begin())].Get());
    }
    alive[2]->Kill();
    tw.StepPhysics(2);
    EXPECT_EQ(Running(destroy), nullptr);
    EXPECT_TRUE(manager->HasWon(destroy));
    EXPECT_TRUE(guards->Targets().empty());
    EXPECT_EQ(pointer->Target(), nullptr);
    // The bodies stay: only their markers went.
    for (const auto& t : order)
        EXPECT_TRUE(t);
}

// The last guard is kept out of the fight until the kill stage comes, then
// stands still in the far corner of the depot: the autopilot walks toward the
// pointer's mark until it sees the guard, then shoots it down, through the
// input layer only.
TEST_F(KillMissionTest, TheAutopilotHuntsDownAGuardItCannotSee) {
    for (const std::uint64_t seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        fps::Random::Seed(seed);
        ASSERT_TRUE(world().LoadScene("Level2"));
        world().Step();
        manager = world().FindObjectOfType<MissionManager>();
        ASSERT_NE(manager, nullptr);
        std::vector<EnemyHealth*> enemies;
        world().FindObjectsOfType(enemies);
        ASSERT_EQ(enemies.size(), 4u);
        fps::Ref<EnemyHealth> last(enemies.back());
        enemies.pop_back();
        for (EnemyHealth* e : enemies)
            e->Kill();
        if (auto* ai = last->GetComponent<StateController>()) ai->SetEnabled(false);
        if (auto* agent = last->GetComponent<fps::NavAgent>()) agent->SetEnabled(false);
        // Far below the yard, out of every sight line and out of range.
        last->GetTransform().SetPosition({0, -60, 0});
        auto* player = world().FindObjectOfType<kx_PlayerReferences>();
        ASSERT_NE(player, nullptr);
        player->Owner().AddComponent<Autopilot>();
        auto* gunner = player->Owner().AddComponent<AutopilotGunner>();
        const double start = world().Clock().Time();
        bool placed = false;
        float farAway = 0;
        while (world().Clock().Time() - start < 240 && !manager->AllMissionsWon()) {
            world().Step();
            const MissionValue* record = Running(destroy);
            if (placed || !record || record->StageIndex() != 1) continue;
            // The corner furthest from where the player stands now.
            const fps::Vector3 at = player->Owner().GetTransform().Position();
            fps::Vector3 best;
            for (const fps::Vector3 corner : {fps::Vector3{-28, 0, 13}, fps::Vector3{28, 0, 13},
                                              fps::Vector3{-28, 0, -13}, fps::Vector3{28, 0, -13}})
                if (fps::Vector3::Distance(at, corner) > fps::Vector3::Distance(at, best))
                    best = corner;
            last->GetTransform().SetPosition(best);
            farAway = fps::Vector3::Distance(at, best);
            EXPECT_FALSE(gunner->Engaged());
            placed = true;
        }
        ASSERT_TRUE(placed) << "the kill stage never came";
        EXPECT_GT(farAway, gunner->range) << "placed within the gunner's sight range";
        EXPECT_TRUE(manager->AllMissionsWon());
        ASSERT_TRUE(last);
        EXPECT_TRUE(last->dead);
        EXPECT_EQ(last->GetComponent<MissionKey>(), nullptr);
    }
}

}  // namespace
